#pragma once
// The Font window (Target window, "Font..."): a font file, its size,
// rendering, characters and build mode, the output format; the converter's
// command line for them, the text it writes, and a sample text drawn from
// the written glyph data read back. The font is rendered off the GUI thread.
#include <QCheckBox>
#include <QComboBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "font_preview.h"
#include "option_table.h"

namespace bitloom {

class frmMain;

// What one conversion gave: the converter's text or its one-line error, its
// notes, the font's native sizes and the preview.
struct FontWindowResult {
    std::string text;
    std::string error;  // as the converter says it, without the program's name
    std::vector<std::string> notes;
    std::vector<int> nativeSizes;
    bool binary = false;  // PSF2, or glyph data as bytes: shown by size
    std::u32string notShown;  // the sample's characters the written font lacks
    FontPreview preview;
};

class frmFont : public QWidget {
    Q_OBJECT
public:
    explicit frmFont(frmMain* main, QWidget* parent);
    ~frmFont() override;

    // The typed options of the controls and the main and Target windows'
    // layout, in the order the command line gives them; error: the first
    // value typed here that the converter refuses, or empty.
    OptionState Options(std::string& error) const;
    // Converts again (after a change here or in the other windows).
    void Refresh();
    // True while a conversion runs or waits.
    bool Busy() const;
    const FontWindowResult& Result() const { return result_; }
    // Installed fonts offered in the font list (those present).
    static QStringList InstalledFonts();

    QComboBox* cboFontFile = nullptr;
    QComboBox* cboInstalled = nullptr;  // the installed fonts by family and style; a pick sets the file
    QPushButton* cmdBrowse = nullptr;
    QSpinBox* spnSize = nullptr;  // 0: native
    QLabel* lblNativeSizes = nullptr;
    QComboBox* cboRendering = nullptr;
    QSpinBox* spnThreshold = nullptr;
    QComboBox* cboDither = nullptr;
    QLineEdit* txtChars = nullptr;
    QLineEdit* txtCharText = nullptr;
    QLineEdit* txtFallback = nullptr;
    QComboBox* cboBuild = nullptr;
    QSpinBox* spnCellWidth = nullptr;
    QSpinBox* spnCellHeight = nullptr;
    QComboBox* cboOutput = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtSample = nullptr;
    QLabel* lblPreview = nullptr;
    QLabel* lblPreviewNote = nullptr;
    QLabel* lblStatus = nullptr;
    QPlainTextEdit* txtOutput = nullptr;
    QPushButton* cmdCopyOutput = nullptr;
    QPushButton* cmdSave = nullptr;
    QLineEdit* txtCommandLine = nullptr;
    QPushButton* cmdCopyCommandLine = nullptr;
    QPushButton* cmdClose = nullptr;
    // The options, scrolled, beside the output.
    QScrollArea* scrollOptions = nullptr;
    QSplitter* splPanels = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void Start();
    // The running conversion's result is no longer wanted: it stops at its next glyph.
    void StopRunning();
    void Show(const FontWindowResult& result);
    void ShowPreview();
    // The choices from the last run (settings group "Font"), and written for the next.
    void Recall();
    void Remember();

    frmMain* main_;
    QFutureWatcher<FontWindowResult>* watcher_ = nullptr;
    bool running_ = false;  // until its result is shown
    bool pending_ = false;  // a change came while a conversion ran
    bool stale_ = false;    // a conversion was stopped while hidden: converted again when shown
    std::shared_ptr<std::atomic<bool>> stop_;  // the running conversion's, shared with it
    FontWindowResult result_;
    QTimer* tmrRemember_ = nullptr;
    int lastOutput_ = 0;  // the output before a change (its build is the converter's default for it)
};

}  // namespace bitloom
