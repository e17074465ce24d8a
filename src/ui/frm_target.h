#pragma once
// The Target window: the list of targets, the chosen one's settings in words,
// its drawing call and the converter's command line, a thumbnail for every
// target ("Will it draw right?"), pasted data, and the custom options. It
// only edits the main window's choice; the core decides what each means.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <vector>

#include "target_choice.h"

namespace bitloom {

class frmMain;
class frmFont;
class FlowGridLayout;

// One target's picture of the bytes: read under its layout when painted, so
// a hidden thumbnail costs nothing. Clicking it chooses the target.
class TargetThumbnail : public QAbstractButton {
    Q_OBJECT
public:
    // target: an index into Targets(), or -1 for the custom layout.
    TargetThumbnail(int target, QWidget* parent);
    // The bytes to show, read at width x height under entry's layout.
    void Show(const ByteString* data, int width, int height, const TargetEntry& entry);
    // 0: the picture fitted to a small box (whole multiples where it is
    // smaller); else this many screen pixels a pixel, the box as large as that
    // needs (up to kMaxZoomedSide, beyond which the top-left part shows).
    void SetZoom(int zoom);
    QSize sizeHint() const override;
    int Target() const { return target_; }
    // What the caption says under the name: the scale shown, or why nothing shows.
    QString Note() const { return note_; }
    int paints = 0;  // pictures read so far (for tests and the benchmark)
    static constexpr int kMaxZoomedSide = 512;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize Box() const;  // the picture's box, in logical pixels
    int ShownZoom() const;
    int target_;
    int zoom_ = 0;
    QString note_;
    const ByteString* data_ = nullptr;
    int width_ = 0, height_ = 0;
    TargetEntry entry_;
    QImage image_;
    bool dirty_ = true;
};

class frmTarget : public QWidget {
    Q_OBJECT
public:
    explicit frmTarget(frmMain* main);

    // Shows the main window's choice and generation (after each generation).
    void Refresh();
    // Chooses a target, as a click on the list or on a thumbnail does.
    void Choose(int index);
    // Takes sprite data from the clipboard's text and shows it under every layout.
    void PasteData();
    // Makes the choice custom with these layout values.
    void Customise(const TargetChoice& choice);
    // The user's own presets (the buttons ask for the names first): the
    // current choice saved under a name and chosen; one chosen, renamed or
    // deleted. Each returns an error in words, or an empty text.
    QString SavePreset(const std::string& name);
    QString ChooseUserPreset(const std::string& name);
    QString RenamePreset(const std::string& from, const std::string& to);
    QString DeletePreset(const std::string& name);

    QTreeWidget* lstTargets = nullptr;
    QLabel* lblChoice = nullptr;
    QLabel* lblSettings = nullptr;
    QLabel* lblError = nullptr;
    QLineEdit* txtDrawCall = nullptr;
    QPushButton* cmdCopyDrawCall = nullptr;
    QLineEdit* txtCommandLine = nullptr;
    QPushButton* cmdCopyCommandLine = nullptr;
    QPushButton* cmdCustomise = nullptr;
    QPushButton* cmdSavePreset = nullptr;
    QPushButton* cmdRenamePreset = nullptr;   // the chosen user preset's
    QPushButton* cmdDeletePreset = nullptr;
    QGroupBox* fraCustom = nullptr;
    QComboBox* cboDither = nullptr;
    QSpinBox* spnThreshold = nullptr;
    QComboBox* cboFit = nullptr;        // the picture to the sprite's size: as it is, scaled, stretched
    QCheckBox* chkCentre = nullptr;
    QCheckBox* chkBackground = nullptr;  // a colour under transparent pixels, typed in txtBackground
    QLineEdit* txtBackground = nullptr;
    QComboBox* cboPacking = nullptr;
    QComboBox* cboBitOrder = nullptr;
    QComboBox* cboRotate = nullptr;
    QComboBox* cboFlip = nullptr;
    QCheckBox* chkCells = nullptr;
    QSpinBox* spnCellWidth = nullptr;
    QSpinBox* spnCellHeight = nullptr;
    QSpinBox* spnAlign = nullptr;
    QCheckBox* chkSizeHeader = nullptr;
    QLineEdit* txtLabel = nullptr;
    QLineEdit* txtEquate = nullptr;
    QComboBox* cboFormat = nullptr;
    QLineEdit* txtCAttribute = nullptr;
    QComboBox* cboLineEnd = nullptr;
    QCheckBox* chkMask = nullptr;
    QCheckBox* chkMaskColour = nullptr;
    QLineEdit* txtMaskColour = nullptr;
    QComboBox* cboMaskInterleave = nullptr;
    QComboBox* cboMaskPolarity = nullptr;
    QSpinBox* spnPreshift = nullptr;
    QCheckBox* chkCommentArt = nullptr;
    QComboBox* cboPlanes = nullptr;
    QComboBox* cboFrames = nullptr;
    QSpinBox* spnFrameFirst = nullptr;
    QSpinBox* spnFrameLast = nullptr;
    QGroupBox* fraThumbnails = nullptr;
    QComboBox* cboZoom = nullptr;  // the thumbnails' scale: fitted, or 1:1 to 4:1
    std::vector<TargetThumbnail*> thumbnails;
    TargetThumbnail* thumbCustom = nullptr;  // the custom layout's, shown while the choice is custom
    QPushButton* cmdPasteData = nullptr;
    QSpinBox* spnDataWidth = nullptr;
    QSpinBox* spnDataHeight = nullptr;
    QPushButton* cmdShowCurrent = nullptr;
    QLabel* lblShowing = nullptr;
    QPushButton* cmdFont = nullptr;
    QPushButton* cmdClose = nullptr;
    // The two panels (the controls, the thumbnails), each scrolled, and what parts them.
    QScrollArea* scrollLeft = nullptr;
    QScrollArea* scrollThumbnails = nullptr;
    QSplitter* splPanels = nullptr;
    FlowGridLayout* grdThumbnails = nullptr;
    // Stepping through the frames the output holds (an animation's, with Frames chosen).
    QSpinBox* spnFrame = nullptr;
    QPushButton* cmdPlay = nullptr;
    QLabel* lblFrames = nullptr;
    QTimer* tmrPlay = nullptr;
    // The bytes the thumbnails read: the output's, or with frames the shown frame's (after the size header).
    const ByteString& BytesShown() const;
    // The Font window, made when first opened.
    void ShowFontWindow();
    frmFont* FontWindow() const { return font_; }

    // The size that shows every control and thumbnail without scrolling.
    QSize PreferredSize() const;
    // Sizes the window to that as far as its screen has room, and shares the width between the panels.
    void FitToScreen();
    // Keeps the thumbnails' panel no narrower than one column of them.
    void KeepThumbnailsWhole();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The main window's options a target may set, each as its name and value.
    QStringList MainWindowOptions() const;
    // Tells a screen reader which of those a choice changed.
    void SayMainWindowChanges(const QStringList& before);
    void BuildLayout();
    // The list's "My presets" heading and entries, after the targets, anew.
    void ListUserPresets();
    int ControlsWidth() const;  // the controls' panel's width when nothing in it scrolls sideways
    QWidget* BuildCustom();
    void ShowCustom(const TargetChoice& choice);
    // Disables the values of the custom controls the converter refuses with the rest of the choice.
    void ShowAllowed(const TargetChoice& choice);
    void ReadCustom();
    void ShowThumbnails();
    void ShowFrames();
    // How long Play shows the frame shown now: its own delay, as browsers
    // show animations (none, or 10 ms and less, as 100 ms).
    int PlayDelay() const;

    frmMain* main_;
    QString drawCall_;  // as copied: one statement a line
    frmFont* font_ = nullptr;
    bool showingPasted_ = false;
    ByteString pasted_;
    ByteString frameBytes_;  // the size header and the shown frame's bytes, with several frames
    bool refreshing_ = false;  // writing the controls is no edit
};

}  // namespace bitloom
