#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "generator.h"
#include "limited_line_edit.h"
#include "listing_view.h"
#include "sprite_session.h"
#include "target_generation.h"

namespace bitloom {

class frmSprite;
class frmTarget;
class TargetSettings;

// The main window. Its controls are the options; its procedures delegate the
// decisions to the generator and picture cores.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Procedures of the window.
    void PasteImage();
    void RefreshPicture();
    void DumpPictureData(bool blnReRead);
    std::string ByteToText(int16_t intByte) const;
    // Imports a picture as a paste does; false (and nothing changed) when it
    // cannot be read.
    bool ImportImage(const QImage& image);
    // frames: every frame when the picture is an animation's first, else empty.
    bool ImportPicture(std::optional<PixelSurface> picture, std::vector<PixelSurface> frames = {},
                       std::vector<int> delays = {});
    // The frames of the animation last imported; empty for a still picture.
    const std::vector<PixelSurface>& Frames() const { return frames_; }
    // Each frame's delay in milliseconds as the file gives it (0 where none is given; may be shorter than Frames()).
    const std::vector<int>& FrameDelays() const { return frameDelays_; }
    void CopyListing();
    // A picture file, imported as a drop of it is; one that cannot be read
    // changes nothing and is said so in a message. False then.
    bool OpenPicture(const QString& path);
    // The listing as shown (the text Copy Text copies) written to a file, or a
    // message saying why not. False then.
    bool SaveListing(const QString& path);
    // Drag and drop: a picture file or picture data imports as a paste would;
    // anything else is refused at the cursor.
    bool AcceptsDrop(const QMimeData* mime) const;
    void ShowAbout();
    void EndProgram();

    // The option values as the controls hold them now.
    OutputOptions ReadOptions() const;
    const ByteString& PicData() const { return session_.PicData(); }
    const PictureBuffer& Buffer() const { return session_.Buffer(); }
    frmSprite* Sprite() const { return sprite_; }

    // The Target window's choice. SetTarget puts a choice in effect with the
    // main window's values that overlap it (byte order, invert, padding,
    // notation, row prefix, RLE) and makes the listing again.
    const TargetChoice& Target() const { return targetChoice_; }
    void SetTarget(const TargetChoice& choice, const OutputOptions& main);
    // The last generation's bytes, error, size and caption (its listing is the listing box's).
    const TargetGeneration& LastGeneration() const { return lastGeneration_; }
    void ShowTargetWindow();
    // The Target window's Font window, opened from the menu.
    void ShowFontWindow();
    frmTarget* TargetWindow() const { return target_; }
    bool Ended() const { return ended_; }

    // Replaceable for tests: what ending the program does after hiding the windows.
    std::function<void()> onEndProgram;

    // Controls, named as the window's designer named them.
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QPushButton* cmdPaste = nullptr;
    std::array<LimitedLineEdit*, 2> txtClip{};
    QLabel* Label4 = nullptr;
    QComboBox* cboInvert = nullptr;
    QComboBox* cboBGColor = nullptr;
    QComboBox* cboByteOrder = nullptr;
    QComboBox* cboRle = nullptr;
    QComboBox* cboRadix = nullptr;
    QComboBox* cboTxtFormat = nullptr;
    QComboBox* cboRowPrefix = nullptr;
    LimitedLineEdit* txtWrapPt = nullptr;
    QLabel* lblDataSize = nullptr;
    ListingView* txtPreview = nullptr;
    QPushButton* cmdCopy = nullptr;
    QMenu* mnuMenu = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuTarget = nullptr;
    QAction* mnuFont = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuAbout = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The Target window, made (not shown) when first asked for.
    void MakeTargetWindow();
    QString lastFolder_;  // where the last picture was opened or listing saved
    // One option list: its label, entries, place, the action a selection
    // runs, where the start-up sequence selects it and where it is read.
    struct ListControl {
        QComboBox* frmMain::*list;
        QGroupBox* frmMain::*frame;
        const char* label;
        const std::vector<std::string>& (*entries)();  // nullptr: filled by another list
        int top;                                        // twips; every list sits at left 1200
        void (*action)(frmMain&);
        int startup;                                    // the start-up sequence selects in this order
        int OutputOptions::*index;                      // nullptr: read as text
    };
    static const std::vector<ListControl>& ListControls();

    void BuildLayout();
    void BuildLists();
    void BuildMenu();
    void ConnectLists();
    void Form_Load();
    // Shows a generation's result: size texts, listing and caption.
    void ShowGeneration(const SpriteSize& size, std::string listing, const std::string& caption);
    void Generate(bool reRead, const ResolvedOptions& options);
    void RefillNotationList();
    void ApplyWrapField();
    void WriteSizeTexts(const SpriteSize& size);
    // The Target window's choice of the last run, put in effect at start-up.
    void RestoreTarget();

    SpriteSession session_;  // picture buffer, canvas and packing state
    std::vector<PixelSurface> frames_;  // an animation's frames as pasted; empty for a still picture
    std::vector<int> frameDelays_;
    frmSprite* sprite_ = nullptr;
    frmTarget* target_ = nullptr;  // made when first opened
    TargetChoice targetChoice_;
    std::unique_ptr<TargetSettings> settings_;  // where the choice is remembered between runs
    TargetGeneration lastGeneration_;
    bool spritePlaced_ = false;
    std::string lastRowPrefix_;  // the row prefix of the listing shown
    bool ended_ = false;
};

}  // namespace bitloom
