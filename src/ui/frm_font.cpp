#include "frm_font.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app_icon.h"
#include "char_set.h"
#include "choice_options.h"
#include "command_words.h"
#include "font_run.h"
#include "frm_main.h"
#include "installed_fonts.h"
#include "listing_accessible.h"
#include "one_line.h"
#include "target_choice.h"
#include "window_fit.h"

namespace bitloom {
namespace {

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string ToStd(const QString& text) { return text.toUtf8().toStdString(); }

QLabel* Buddy(const QString& text, QWidget* control, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    // A screen reader may read the label that names a control, not its name.
    label->setAccessibleName(QString(text).remove('&').remove(':'));
    control->setAccessibleName(QString(text).remove('&').remove(':'));
    return label;
}

// The output formats in list order, with their --format values (none: the
// glyph tables in the layout chosen in the Target window).
struct OutputEntry {
    std::string name;
    FontFormat format;
    const char* value;
};
const std::vector<OutputEntry>& Outputs() {
    static const std::vector<OutputEntry> outputs = [] {
        std::vector<OutputEntry> list{{"Glyph tables (the target's layout)", FontFormat::GlyphTables, nullptr}};
        for (const FontFormatEntry& entry : FontFormats()) list.push_back({entry.name, entry.format, entry.value});
        return list;
    }();
    return outputs;
}
const char* const kRenderings[] = {"native", "auto", "none", "grey"};
const char* const kDithers[] = {"none", "floyd-steinberg", "atkinson", "bayer4"};
constexpr int kDefaultThreshold = 383;
// Choices are written once they have rested this long (a run of keys writes once).
constexpr int kQuietMs = 750;

// The build the converter takes for an output when none is given: glyphs of one size for the glyph tables and PSF2.
int DefaultBuild(int output) {
    const FontFormat format = Outputs()[static_cast<size_t>(std::max(0, output))].format;
    return format == FontFormat::GlyphTables || format == FontFormat::Psf2 ? 1 : 0;
}
// The output box shows this much of a long text; copying and saving take all.
constexpr qsizetype kShownChars = 1 << 20;

// The file's bytes, no more than a font may hold (so the font reader refuses
// a larger one with its own message); or why not, in the converter's words.
std::string ReadFontFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("cannot open the file (") + std::strerror(errno) + ")";
    struct stat info {};
    std::string reason;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "cannot read the file (not a regular file)";
    } else {
        bytes.resize(static_cast<size_t>(std::min<off_t>(info.st_size, kMaxFontBytes + 1)));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reason = std::string("cannot read the file (") + std::strerror(errno) + ")";
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return reason;
}

// The conversion, on a worker thread: the file read (no more than a font
// may hold, so the font reader refuses a larger one with its own message),
// the converter's run on its bytes, and the preview read back from them.
FontWindowResult Convert(ConvertOptions options, std::u32string sample) {
    FontWindowResult out;
    const std::string& path = options.font.path;
    std::string bytes;
    if (std::string reason = ReadFontFile(path, bytes); !reason.empty()) {
        out.error = path + ": " + reason;
        return out;
    }
    out.nativeSizes = NativeSizes(bytes);
    FontConversion converted = ConvertFontBytes(bytes, options, path);
    out.notes = std::move(converted.notes);
    if (converted.error) {
        out.error = std::move(converted.error->message);
        return out;
    }
    out.text = std::move(converted.text);
    out.binary = options.font.format == FontFormat::Psf2 ||
                 (options.font.format == FontFormat::GlyphTables && options.Format() == TextFormat::Binary);
    out.preview = PreviewFont(converted.rendered->font, options.font.format, options.resolved, sample);
    // The sample's characters the written font lacks, which the preview leaves out.
    const std::vector<Glyph>& glyphs = converted.rendered->font.glyphs;
    for (const char32_t c : sample) {
        const auto at = std::lower_bound(glyphs.begin(), glyphs.end(), c,
                                         [](const Glyph& glyph, char32_t code) { return glyph.code < code; });
        const bool held = at != glyphs.end() && at->code == c;
        if (!held && std::find(out.notShown.begin(), out.notShown.end(), c) == out.notShown.end()) out.notShown.push_back(c);
    }
    return out;
}

void CopyText(const QString& text) {
    auto* mime = new QMimeData;
    mime->setText(text);
    QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace

QStringList frmFont::InstalledFonts() {
    QStringList fonts;
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/X11/misc/6x13.pcf.gz"})
        if (QFileInfo::exists(path)) fonts << path;
    return fonts;
}

frmFont::frmFont(frmMain* main, QWidget* parent) : QWidget(parent, Qt::Window), main_(main) {
    setObjectName("frmFont");
    setWindowTitle("Font");
    setWindowIcon(AppIcon());
    BuildLayout();
    // Both panels whole where the screen has room.
    const QSize options = WholeSize(scrollOptions);
    const QMargins m = layout()->contentsMargins();
    FitOnScreen(this, {m.left() + m.right() + options.width() + splPanels->handleWidth() + 560,
                       m.top() + m.bottom() + options.height() + layout()->spacing() + cmdClose->sizeHint().height()});
    // Closed with the Target window (hidden by a program, not minimised).
    if (parent) parent->installEventFilter(this);
    watcher_ = new QFutureWatcher<FontWindowResult>(this);
    connect(watcher_, &QFutureWatcher<FontWindowResult>::finished, this, [this] {
        running_ = false;
        // A stopped conversion's result is no result: the next one follows,
        // now or when the window is shown again.
        const bool stopped = stop_ && stop_->load();
        stop_.reset();
        if (!stopped) Show(watcher_->result());
        if (pending_) Start();
        else if (stopped) stale_ = true;
    });
    Refresh();
}

frmFont::~frmFont() {
    // The conversion holds copies of what it reads; told to stop, it ends at
    // its next glyph, so that the program can end at once.
    StopRunning();
    watcher_->disconnect(this);
    if (tmrRemember_->isActive()) Remember();
}

void frmFont::keyPressEvent(QKeyEvent* event) {
    if (CloseOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void frmFont::StopRunning() {
    if (stop_) stop_->store(true);
}

// Closed, or hidden with the Target window (also when the program ends): the
// result would not be seen.
void frmFont::hideEvent(QHideEvent* event) {
    pending_ = false;
    StopRunning();
    QWidget::hideEvent(event);
}

void frmFont::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) {
        stale_ = false;
        Refresh();
    }
}

bool frmFont::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous()) hide();
    return QWidget::eventFilter(watched, event);
}

void frmFont::BuildLayout() {
    // The options scroll beside the output, so that the window fits a small
    // or scaled screen; Close below.
    auto* outer = new QVBoxLayout(this);
    auto* formPanel = new QWidget(this);
    auto* form = new QGridLayout(formPanel);
    form->setContentsMargins(0, 0, 4, 0);
    int row = 0;

    cboFontFile = new QComboBox(this);
    cboFontFile->setEditable(true);
    cboFontFile->addItems(InstalledFonts());
    cboFontFile->setMinimumContentsLength(24);
    cboFontFile->setInsertPolicy(QComboBox::NoInsert);
    cmdBrowse = new QPushButton("Bro&wse...", this);
    form->addWidget(Buddy("&Font file:", cboFontFile, this), row, 0);
    form->addWidget(cboFontFile, row, 1, 1, 3);
    form->addWidget(cmdBrowse, row++, 4);
    cboInstalled = new QComboBox(this);
    cboInstalled->setMinimumContentsLength(24);
    cboInstalled->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboInstalled->addItem("(a family and style sets the font file)");
    for (const InstalledFont& font : ListInstalledFonts()) {
        cboInstalled->addItem(font.name, font.path);
        cboInstalled->setItemData(cboInstalled->count() - 1, font.path, Qt::ToolTipRole);
    }
    form->addWidget(Buddy("Install&ed font:", cboInstalled, this), row, 0);
    form->addWidget(cboInstalled, row++, 1, 1, 4);
    connect(cboInstalled, &QComboBox::activated, this, [this](int index) {
        if (index > 0) cboFontFile->setEditText(cboInstalled->itemData(index).toString());
    });

    spnSize = new QSpinBox(this);
    spnSize->setRange(0, kMaxPixelSize);
    spnSize->setValue(16);
    spnSize->setSpecialValueText("native");
    spnSize->setToolTip("Pixels per em; native (below 1): a bitmap font's own size");
    lblNativeSizes = new QLabel(this);
    lblNativeSizes->setAccessibleDescription("Native sizes");  // the name is the text shown
    form->addWidget(Buddy("&Size (pixels per em):", spnSize, this), row, 0);
    form->addWidget(spnSize, row, 1);
    form->addWidget(lblNativeSizes, row++, 2, 1, 3);

    cboRendering = new QComboBox(this);
    cboRendering->addItems({"native (the font's hinting)", "auto (FreeType's auto-hinter)", "none (unhinted)",
                            "grey (threshold or dithering)"});
    form->addWidget(Buddy("&Rendering:", cboRendering, this), row, 0);
    form->addWidget(cboRendering, row++, 1, 1, 4);
    spnThreshold = new QSpinBox(this);
    spnThreshold->setRange(1, 765);
    spnThreshold->setValue(kDefaultThreshold);
    cboDither = new QComboBox(this);
    cboDither->addItems({"None", "Floyd-Steinberg", "Atkinson", "Bayer 4 x 4"});
    form->addWidget(Buddy("T&hreshold:", spnThreshold, this), row, 0);
    form->addWidget(spnThreshold, row, 1);
    form->addWidget(Buddy("&Dithering:", cboDither, this), row, 2);
    form->addWidget(cboDither, row++, 3, 1, 2);

    txtChars = new QLineEdit("32-126", this);
    txtChars->setToolTip("Ranges and codes: 32-126, 0x400-0x4FF, U+20AC, 65 (several joined by commas)");
    form->addWidget(Buddy("&Characters:", txtChars, this), row, 0);
    form->addWidget(txtChars, row++, 1, 1, 4);
    txtCharText = new QLineEdit(this);
    txtCharText->setToolTip("Characters written out, added to the ranges");
    form->addWidget(Buddy("E&xtra characters:", txtCharText, this), row, 0);
    form->addWidget(txtCharText, row++, 1, 1, 4);
    txtFallback = new QLineEdit(this);
    txtFallback->setToolTip("Drawn for characters the font lacks (empty: they are left out)");
    form->addWidget(Buddy("Fallbac&k:", txtFallback, this), row, 0);
    form->addWidget(txtFallback, row++, 1);

    cboBuild = new QComboBox(this);
    cboBuild->addItems({"Proportional", "Monospace", "Cells"});
    cboBuild->setCurrentIndex(1);
    spnCellWidth = new QSpinBox(this);
    spnCellHeight = new QSpinBox(this);
    for (QSpinBox* spin : {spnCellWidth, spnCellHeight}) spin->setRange(1, 255);
    spnCellWidth->setValue(8);
    spnCellHeight->setValue(16);
    form->addWidget(Buddy("B&uild:", cboBuild, this), row, 0);
    form->addWidget(cboBuild, row, 1);
    form->addWidget(Buddy("Cell si&ze:", spnCellWidth, this), row, 2);
    spnCellWidth->setAccessibleName("Cell width");
    spnCellHeight->setAccessibleName("Cell height");
    auto* cellRow = new QHBoxLayout;
    cellRow->addWidget(spnCellWidth);
    cellRow->addWidget(new QLabel("x", this));
    cellRow->addWidget(spnCellHeight);
    form->addLayout(cellRow, row++, 3, 1, 2);

    cboOutput = new QComboBox(this);
    for (const OutputEntry& entry : Outputs()) cboOutput->addItem(QString::fromStdString(entry.name));
    form->addWidget(Buddy("&Output:", cboOutput, this), row, 0);
    form->addWidget(cboOutput, row++, 1, 1, 4);
    txtName = new QLineEdit(this);
    txtName->setToolTip("The font's name in the output (empty: from the file's name)");
    form->addWidget(Buddy("&Name:", txtName, this), row, 0);
    form->addWidget(txtName, row++, 1, 1, 2);

    txtCommandLine = new QLineEdit(this);
    txtCommandLine->setReadOnly(true);
    cmdCopyCommandLine = new QPushButton("Copy Co&mmand Line", this);
    form->addWidget(Buddy("Command &line:", txtCommandLine, this), row, 0);
    form->addWidget(txtCommandLine, row, 1, 1, 3);
    form->addWidget(cmdCopyCommandLine, row++, 4);

    txtSample = new QLineEdit("Hello, World! 0123", this);
    form->addWidget(Buddy("Sam&ple text:", txtSample, this), row, 0);
    form->addWidget(txtSample, row++, 1, 1, 4);
    lblPreview = new QLabel(this);
    lblPreview->setAccessibleName("Preview");
    lblPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(lblPreview);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(120);
    scroll->setFocusPolicy(Qt::NoFocus);
    form->addWidget(scroll, row++, 0, 1, 5);
    lblPreviewNote = new QLabel(this);
    lblPreviewNote->setWordWrap(true);
    lblPreviewNote->setAccessibleDescription("Preview note");
    form->addWidget(lblPreviewNote, row++, 0, 1, 5);
    lblStatus = new QLabel(this);
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus->setAccessibleDescription("Problem");
    form->addWidget(lblStatus, row++, 0, 1, 5);
    form->setRowStretch(row, 1);

    auto* rightPanel = new QWidget(this);
    auto* right = new QVBoxLayout(rightPanel);
    right->setContentsMargins(4, 0, 0, 0);
    txtOutput = new QPlainTextEdit(this);
    txtOutput->setReadOnly(true);
    txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtOutput->setMinimumWidth(240);
    txtOutput->setTabChangesFocus(true);
    right->addWidget(Buddy("Ou&tput text:", txtOutput, this));
    right->addWidget(txtOutput, 1);
    auto* buttons = new QHBoxLayout;
    cmdCopyOutput = new QPushButton("Cop&y Output", this);
    cmdSave = new QPushButton("Sa&ve...", this);
    buttons->addWidget(cmdCopyOutput);
    buttons->addWidget(cmdSave);
    buttons->addStretch(1);
    right->addLayout(buttons);

    scrollOptions = ScrollPanel(formPanel, this);
    splPanels = SidePanels(scrollOptions, rightPanel, this);
    outer->addWidget(splPanels, 1);
    cmdClose = AddCloseRow(outer, this);

    Recall();
    lastOutput_ = cboOutput->currentIndex();
    tmrRemember_ = new QTimer(this);
    tmrRemember_->setSingleShot(true);
    tmrRemember_->setInterval(kQuietMs);
    connect(tmrRemember_, &QTimer::timeout, this, [this] { Remember(); });
    // An output takes the converter's build for it, unless another build was chosen.
    connect(cboOutput, &QComboBox::currentIndexChanged, this, [this](int output) {
        if (cboBuild->currentIndex() == DefaultBuild(lastOutput_)) cboBuild->setCurrentIndex(DefaultBuild(output));
        lastOutput_ = output;
    });

    // Every change converts again.
    const auto changed = [this] { Refresh(); };
    connect(cboFontFile, &QComboBox::currentTextChanged, this, changed);
    for (QSpinBox* spin : {spnSize, spnThreshold, spnCellWidth, spnCellHeight})
        connect(spin, &QSpinBox::valueChanged, this, changed);
    for (QComboBox* list : {cboRendering, cboDither, cboBuild, cboOutput})
        connect(list, &QComboBox::currentIndexChanged, this, changed);
    for (QLineEdit* edit : {txtChars, txtCharText, txtFallback, txtName})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(txtSample, &QLineEdit::textChanged, this, changed);
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, "Font File", QFileInfo(cboFontFile->currentText()).path(),
            "Fonts (*.ttf *.otf *.ttc *.woff *.bdf *.pcf *.pcf.gz);;All files (*)");
        if (!file.isEmpty()) cboFontFile->setEditText(file);
    });
    connect(cmdCopyCommandLine, &QPushButton::clicked, this, [this] { CopyText(txtCommandLine->text()); });
    connect(cmdCopyOutput, &QPushButton::clicked, this, [this] { CopyText(ToQString(result_.text)); });
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, "Save Output");
        if (file.isEmpty()) return;
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(result_.text.data(), static_cast<qint64>(result_.text.size())) !=
                static_cast<qint64>(result_.text.size()))
            ShowStatus(lblStatus, file + ": " + out.errorString(), true, true);
    });
}

OptionState frmFont::Options(std::string& error) const {
    OptionState state;
    ConvertOptions& o = state.options;
    FontRequest& f = o.font;
    error.clear();
    // What the user typed is read as the converter reads that option's value;
    // the first refusal stands.
    auto text = [&](const char* name, const std::string& value) {
        const std::string refused = SetOptionText(state, name, value);
        if (error.empty()) error = refused;
    };
    text("font", ToStd(cboFontFile->currentText()));
    const int size = spnSize->value();
    if (size != 16) {
        f.options.pixelSize = size;  // 0: native
        state.Give("--font-size");
    }
    const int rendering = cboRendering->currentIndex();
    if (rendering > 0) {
        f.options.hinting = static_cast<Hinting>(rendering);
        state.Give("--hinting");
    }
    if (rendering == 3) {
        if (cboDither->currentIndex() > 0) {
            o.bits.dither = static_cast<Dither>(cboDither->currentIndex());
            o.bitsGiven = true;
            state.Give("--dither");
        }
        // bayer4's matrix sets each pixel's threshold: the converter takes none with it.
        if (spnThreshold->value() != kDefaultThreshold && cboDither->currentIndex() != 3) {
            o.bits.threshold = spnThreshold->value();
            o.bitsGiven = true;
            state.Give("--threshold");
        }
    }
    const std::string ranges = ToStd(txtChars->text().trimmed()), chars = ToStd(txtCharText->text());
    if (!ranges.empty() && (ranges != "32-126" || !chars.empty())) text("chars", ranges);
    if (!chars.empty()) text("chars", "text:" + chars);
    if (!txtFallback->text().isEmpty()) text("fallback", ToStd(txtFallback->text()));
    const int box = cboBuild->currentIndex();
    f.options.box = box == 0 ? GlyphBox::Proportional : box == 1 ? GlyphBox::Monospace : GlyphBox::Cell;
    if (box >= 2) {
        f.options.cellWidth = spnCellWidth->value();
        f.options.cellHeight = spnCellHeight->value();
    }
    f.boxGiven = true;
    state.Give("--font-box");
    const OutputEntry& output = Outputs()[static_cast<size_t>(std::max(0, cboOutput->currentIndex()))];
    const TargetChoice& choice = main_->Target();
    if (output.value) {
        f.format = output.format;
        state.Give("--format");
        if (choice.layout.lineEnd == LineEnd::Lf) {
            o.resolved.layout.lineEnd = LineEnd::Lf;
            state.Give("--line-end");
        }
    } else {
        // The layout as the Target window gives it for a picture, without the
        // picture, its size and the picture's name.
        SetChoiceOptions(state, choice, main_->ReadOptions(), ChoicePart::Layout);
    }
    if (!txtName->text().isEmpty()) text("label", ToStd(txtName->text()));
    return state;
}

bool frmFont::Busy() const { return running_ || pending_; }

void frmFont::Recall() {
    QSettings settings("Bitloom", "Bitloom");
    settings.beginGroup("Font");
    // Only texts were written; anything else, or a value out of range, leaves the control as it starts.
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QVariant value = settings.value(key);
        if (value.typeId() != QMetaType::QString) return std::nullopt;
        return value.toString().left(4096);
    };
    const auto number = [&](const char* key, QSpinBox* spin) {
        bool ok = false;
        const int value = text(key).value_or(QString()).toInt(&ok);
        if (ok && value >= spin->minimum() && value <= spin->maximum()) spin->setValue(value);
    };
    const auto pick = [&](const char* key, QComboBox* list) {
        bool ok = false;
        const int value = text(key).value_or(QString()).toInt(&ok);
        if (ok && value >= 0 && value < list->count()) list->setCurrentIndex(value);
    };
    const auto line = [&](const char* key, QLineEdit* edit) {
        if (const auto value = text(key)) edit->setText(*value);
    };
    if (const auto file = text("file")) cboFontFile->setEditText(*file);
    number("size", spnSize);
    pick("rendering", cboRendering);
    number("threshold", spnThreshold);
    pick("dither", cboDither);
    line("chars", txtChars);
    line("extra", txtCharText);
    line("fallback", txtFallback);
    pick("build", cboBuild);
    number("cellWidth", spnCellWidth);
    number("cellHeight", spnCellHeight);
    pick("output", cboOutput);
    line("name", txtName);
    line("sample", txtSample);
}

void frmFont::Remember() {
    tmrRemember_->stop();
    QSettings settings("Bitloom", "Bitloom");
    settings.beginGroup("Font");
    const auto put = [&](const char* key, const QString& value) { settings.setValue(key, value); };
    put("file", cboFontFile->currentText());
    put("size", QString::number(spnSize->value()));
    put("rendering", QString::number(cboRendering->currentIndex()));
    put("threshold", QString::number(spnThreshold->value()));
    put("dither", QString::number(cboDither->currentIndex()));
    put("chars", txtChars->text());
    put("extra", txtCharText->text());
    put("fallback", txtFallback->text());
    put("build", QString::number(cboBuild->currentIndex()));
    put("cellWidth", QString::number(spnCellWidth->value()));
    put("cellHeight", QString::number(spnCellHeight->value()));
    put("output", QString::number(cboOutput->currentIndex()));
    put("name", txtName->text());
    put("sample", txtSample->text());
}

void frmFont::Refresh() {
    tmrRemember_->start();
    const bool grey = cboRendering->currentIndex() == 3;
    spnThreshold->setEnabled(grey && cboDither->currentIndex() != 3);
    cboDither->setEnabled(grey);
    spnCellWidth->setEnabled(cboBuild->currentIndex() == 2);
    spnCellHeight->setEnabled(cboBuild->currentIndex() == 2);
    std::string refused;
    txtCommandLine->setText(ToQString(CommandLineText(Options(refused))));
    txtCommandLine->setCursorPosition(0);
    if (running_) {
        // The running conversion's result would be replaced at once.
        pending_ = true;
        StopRunning();
        return;
    }
    Start();
}

void frmFont::Start() {
    pending_ = false;
    std::string error;
    OptionState state = Options(error);
    if (error.empty()) error = FinishOptions(state);
    FontWindowResult refused;
    if (!error.empty()) refused.error = OneLine(error);
    else if (state.options.font.path.empty()) refused.error = "no font file chosen";
    if (!refused.error.empty()) {
        Show(refused);
        return;
    }
    std::u32string sample;
    size_t at = 0;
    if (!DecodeUtf8(ToStd(txtSample->text()), sample, at)) sample.clear();
    running_ = true;
    stale_ = false;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    state.options.font.options.stop = stop_.get();
    watcher_->setFuture(QtConcurrent::run(
        [stop = stop_, options = std::move(state.options), sample = std::move(sample)]() mutable {
            return Convert(std::move(options), std::move(sample));
        }));
}

void frmFont::Show(const FontWindowResult& result) {
    result_ = result;
    if (result.nativeSizes.empty()) {
        lblNativeSizes->setText(result.error.empty() ? "outlines: any size" : "");
    } else {
        QString sizes;
        for (int size : result.nativeSizes) sizes += (sizes.isEmpty() ? "" : ", ") + QString::number(size);
        lblNativeSizes->setText("native sizes: " + sizes);
    }
    QString status = ToQString(result.error);
    for (const std::string& note : result.notes) status += (status.isEmpty() ? "" : "\n") + ToQString(note);
    ShowStatus(lblStatus, status, !result.error.empty());
    lblStatus->setStyleSheet(result.error.empty() ? "" : "color: #b00000");
    if (!result.error.empty()) txtOutput->setPlainText({});
    else if (result.binary)
        txtOutput->setPlainText(QString("(%1 bytes of binary data: Save... writes them)").arg(result.text.size()));
    else {
        QString text = ToQString(result.text);
        if (text.size() > kShownChars) {
            text.truncate(kShownChars);
            text += QString("\n(%1 more bytes: Copy Output and Save... take the whole text)")
                        .arg(result.text.size() - static_cast<size_t>(text.toUtf8().size()));
        }
        txtOutput->setPlainText(text);
    }
    cmdCopyOutput->setEnabled(result.error.empty() && !result.binary);
    cmdSave->setEnabled(result.error.empty());
    ShowPreview();
}

void frmFont::ShowPreview() {
    const FontPreview& preview = result_.preview;
    if (!result_.error.empty() || preview.image.width == 0) {
        lblPreview->setPixmap({});
        lblPreviewNote->setText({});
        return;
    }
    const BitImage& bits = preview.image;
    QImage image(bits.width, bits.height, QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < bits.width; ++x) line[x] = bits.At(x, y) ? 0 : 255;
    }
    // Whole multiples, so each pixel of the target is a square of the screen.
    const int scale = std::clamp(600 / std::max(1, bits.width), 1, 4);
    lblPreview->setPixmap(QPixmap::fromImage(image.scaled(bits.width * scale, bits.height * scale)));
    QString note = preview.readBack ? "Drawn from the written data read back" : "Drawn from the rendered glyphs (u8g2 and BDF are not read back)";
    if (!preview.error.empty()) note = ToQString(preview.error);
    note += QString(", shown at %1:1").arg(scale);
    if (!result_.notShown.empty()) {
        QStringList missing;
        for (const char32_t c : result_.notShown) {
            if (missing.size() == 10) {
                missing << "...";
                break;
            }
            missing << ToQString(EncodeUtf8(c) + " (" + CodePointName(c) + ")");
        }
        note += ". Not in the written set, so not drawn: " + missing.join(", ");
    }
    lblPreviewNote->setText(note);
}

}  // namespace bitloom
