#include "frm_main.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QFontDatabase>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app_icon.h"
#include "choice_options.h"
#include "entry_commit.h"
#include "frm_about.h"
#include "frm_sprite.h"
#include "frm_target.h"
#include "image_import.h"
#include "option_rules.h"
#include "target_settings.h"
#include "twips.h"

namespace bitloom {
namespace {

void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(Twips(left, top, width, height));
}

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A list whose drop-down takes the list's font only when first opened: Qt
// builds the drop-down (view, frame, scrollers) on any font change, which
// at start-up, before the first paint, is time for nothing the user sees.
class LazyPopupList : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void changeEvent(QEvent* event) override {
        // Until the drop-down exists the font change is kept for showPopup;
        // the list itself takes the font as it would (QWidget's part).
        if (event->type() == QEvent::FontChange && !findChild<QAbstractItemView*>()) {
            fontPending_ = true;
            QWidget::changeEvent(event);
            return;
        }
        QComboBox::changeEvent(event);
    }
    void showPopup() override {
        if (fontPending_) {
            fontPending_ = false;
            QEvent fontChange(QEvent::FontChange);
            QComboBox::changeEvent(&fontChange);
        }
        QComboBox::showPopup();
    }

private:
    bool fontPending_ = false;
};

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, int width = 975,
                  int height = 255) {
    auto* label = new QLabel(text, parent);
    Place(label, left, top, width, height);
    return label;
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowTitle("Bitloom");
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    onEndProgram = [] { QCoreApplication::quit(); };
    sprite_ = new frmSprite(session_.Canvas(), this);
    sprite_->setWindowIcon(AppIcon());
    setAcceptDrops(true);
    sprite_->setAcceptDrops(true);
    sprite_->installEventFilter(this);
    BuildLayout();
    BuildMenu();
    ConnectLists();
    Form_Load();
}

frmMain::~frmMain() {
    // The controls outlive this part of the object while QWidget deletes them,
    // and a list emits a change as it goes: no action may run by then.
    ended_ = true;
    for (EntryCommit* watcher : findChildren<EntryCommit*>()) delete watcher;
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
        child->removeEventFilter(this);
    }
    delete target_;
    target_ = nullptr;
    // The preview paints from the session's canvas: it goes before the session does.
    delete sprite_;
    sprite_ = nullptr;
}

void frmMain::BuildLayout() {
    auto* client = new QWidget(this);
    client->setFixedSize(523, 332);
    // The narrow sans face the layout was designed for; Liberation Sans has its metrics.
    QFont windowFont = font();
    windowFont.setFamilies({"Liberation Sans", "Arial", "DejaVu Sans"});
    windowFont.setPointSize(8);
    client->setFont(windowFont);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Frame3 = new QGroupBox("Image", client);
    Place(Frame3, 120, 0, 2775, 1935);
    cmdPaste = new QPushButton("Paste From Clipboard", Frame3);
    Place(cmdPaste, 120, 240, 2415, 375);
    connect(cmdPaste, &QPushButton::clicked, this, [this] { PasteImage(); });
    QLabel* sizeLabel = MakeLabel(Frame3, "Sprite Size:", 120, 720);
    for (int i = 0; i < 2; ++i) {
        txtClip[i] = new LimitedLineEdit(3, Frame3);
        txtClip[i]->setObjectName(QString("txtClip%1").arg(i));
        Place(txtClip[i], i == 0 ? 1200 : 2040, 720, 495, 285);
    }
    sizeLabel->setBuddy(txtClip[0]);  // fields are named by their labels, not by the frame
    // Each field by its own name: the "x" between them names neither.
    txtClip[0]->setAccessibleName("Sprite Size: width");
    txtClip[1]->setAccessibleName("Sprite Size: height");
    Label4 = new QLabel("x", Frame3);
    QFont xFont = windowFont;
    xFont.setPointSizeF(9.75);
    Label4->setFont(xFont);
    // Sized to its text when first shown (a child never resized gets its
    // size hint then), so its face is loaded with the window, not before.
    Label4->move(1920 / 15, 720 / 15);

    Frame2 = new QGroupBox("Output Format", client);
    Place(Frame2, 120, 2040, 2775, 2775);
    BuildLists();
    cboRowPrefix->setEditable(true);
    cboRowPrefix->setInsertPolicy(QComboBox::NoInsert);
    cboRowPrefix->setCompleter(nullptr);
    cboRowPrefix->setCurrentIndex(-1);
    cboRowPrefix->setEditText(QString());

    Frame4 = new QGroupBox("Output", client);
    Place(Frame4, 3000, 0, 4695, 4815);
    QLabel* wrapLabel = MakeLabel(Frame4, "Maximum Elements / Line:", 120, 240, 1935, 255);
    // The face is a little wider than the one the layout was drawn for: set
    // closer, the colon keeps clear of the field beside it.
    QFont wrapFont = windowFont;
    wrapFont.setLetterSpacing(QFont::PercentageSpacing, 97);
    wrapLabel->setFont(wrapFont);
    txtWrapPt = new LimitedLineEdit(3, Frame4);
    wrapLabel->setBuddy(txtWrapPt);
    txtWrapPt->setObjectName("txtWrapPt");
    txtWrapPt->setText("12");
    txtWrapPt->setAlignment(Qt::AlignCenter);
    Place(txtWrapPt, 2040, 240, 495, 285);
    lblDataSize = MakeLabel(Frame4, QString(), 2760, 240, 1815, 255);  // the generation writes it
    lblDataSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtPreview = new ListingView(Frame4);
    Place(txtPreview, 120, 600, 4455, 3615);
    // A small fixed-pitch bold face, in place of the 6 pt "Terminal" raster font.
    QFont listingFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    listingFont.setStyleHint(QFont::TypeWriter);
    listingFont.setPixelSize(10);
    listingFont.setBold(true);
    txtPreview->setFont(listingFont);  // TAB stops every 8 columns of it
    txtPreview->MeasureWhenFirstPainted();  // the face is loaded after the window is mapped
    // Named as what it is; its caption (the size) is its description.
    txtPreview->setAccessibleName("Listing");
    cmdCopy = new QPushButton("Copy Text To Clipboard", Frame4);
    Place(cmdCopy, 120, 4320, 4455, 375);
    connect(cmdCopy, &QPushButton::clicked, this, [this] { CopyListing(); });

    for (QPushButton* button : {cmdPaste, cmdCopy}) button->setAutoDefault(true);  // Enter on a focused button presses it

    const QList<QWidget*> order{cmdPaste,     txtClip[0], txtClip[1],   cboInvert, cboBGColor,
                                cboByteOrder, cboRle,     cboRadix,     cboTxtFormat, cboRowPrefix,
                                txtWrapPt,    cmdCopy,    txtPreview};
    for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);

    // The entry fields apply their value on Enter or when the focus moves on.
    const auto live = [this] { return !ended_; };
    EntryCommit::Attach(txtClip[0], [this] { RefreshPicture(); }, live);
    EntryCommit::Attach(txtClip[1], [this] { RefreshPicture(); }, live);
    EntryCommit::Attach(txtWrapPt, [this] { ApplyWrapField(); }, live);
    EntryCommit::Attach(cboRowPrefix, [this] { DumpPictureData(false); }, live);
}

const std::vector<frmMain::ListControl>& frmMain::ListControls() {
    static const std::vector<ListControl> lists{
        {&frmMain::cboInvert, &frmMain::Frame3, "Invert:", &InvertList, 1080,
         [](frmMain& w) { w.RefreshPicture(); }, 1, &OutputOptions::invert},
        {&frmMain::cboBGColor, &frmMain::Frame3, "Padding:", &PaddingList, 1440,
         [](frmMain& w) { w.RefreshPicture(); }, 0, &OutputOptions::padding},
        {&frmMain::cboByteOrder, &frmMain::Frame2, "Byte Order:", &ByteOrderList, 360,
         [](frmMain& w) { w.DumpPictureData(true); }, 2, &OutputOptions::byteOrder},
        {&frmMain::cboRle, &frmMain::Frame2, "RLE:", &RleList, 840,
         [](frmMain& w) { w.DumpPictureData(true); }, 3, &OutputOptions::rle},
        {&frmMain::cboRadix, &frmMain::Frame2, "Radix:", &RadixList, 1320,
         [](frmMain& w) { w.RefillNotationList(); }, 4, &OutputOptions::radix},
        {&frmMain::cboTxtFormat, &frmMain::Frame2, "Num Format:", nullptr, 1800,
         [](frmMain& w) { w.DumpPictureData(false); }, 5, &OutputOptions::notation},
        {&frmMain::cboRowPrefix, &frmMain::Frame2, "Row Prefix:", &RowPrefixList, 2280,
         [](frmMain& w) { w.DumpPictureData(false); }, 6, nullptr},
    };
    return lists;
}

void frmMain::BuildLists() {
    for (const ListControl& control : ListControls()) {
        QGroupBox* frame = this->*control.frame;
        QLabel* label = MakeLabel(frame, control.label, 120, control.top);
        QComboBox* list = new LazyPopupList(frame);
        // Set a little closer, the longest entry ("Hexadecimal") fits the list's box.
        QFont listFont = frame->font();
        listFont.setLetterSpacing(QFont::PercentageSpacing, 95);
        list->setFont(listFont);
        if (control.entries)
            for (const std::string& entry : control.entries()) list->addItem(ToQString(entry));
        list->setCurrentIndex(-1);  // no selection until the start-up sequence selects one
        Place(list, 1200, control.top, 1335, 315);
        label->setBuddy(list);
        this->*control.list = list;
    }
}

void frmMain::BuildMenu() {
    mnuMenu = menuBar()->addMenu("&Menu");
    mnuPaste = mnuMenu->addAction("&Paste Image", this, [this] { PasteImage(); });
    mnuOpen = mnuMenu->addAction("&Open Picture...", this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, "Open Picture", lastFolder_,
            "Pictures (*.png *.bmp *.gif *.jpg *.jpeg *.pbm *.pgm *.ppm *.pnm);;All files (*)");
        if (!path.isEmpty()) OpenPicture(path);
    });
    mnuOpen->setShortcut(QKeySequence::Open);
    mnuCopy = mnuMenu->addAction("&Copy Text", this, [this] { CopyListing(); });
    mnuSave = mnuMenu->addAction("&Save Listing...", this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Save Listing", lastFolder_,
                                                          "Assembler (*.asm *.s *.inc);;C (*.c *.h);;All files (*)");
        if (!path.isEmpty()) SaveListing(path);
    });
    mnuSave->setShortcut(QKeySequence::Save);
    mnuTarget = mnuMenu->addAction("&Target...", this, [this] { ShowTargetWindow(); });
    mnuFont = mnuMenu->addAction("&Font...", this, [this] { ShowFontWindow(); });
    mnuMenu->addSeparator();
    mnuExit = mnuMenu->addAction("E&xit", this, [this] { EndProgram(); });
    mnuAbout = menuBar()->addAction("&About", this, [this] { ShowAbout(); });
}

void frmMain::ConnectLists() {
    for (const ListControl& control : ListControls())
        connect(this->*control.list, &QComboBox::currentIndexChanged, this,
                [this, action = control.action] { action(*this); });
    // A pick from the list is a Click even when the entry was already current:
    // Qt then puts the entry's text back into the field (or not, when the pick
    // came without an index change) and emits no index change, so regenerate
    // here whenever the listing was laid out with another prefix.
    connect(cboRowPrefix, &QComboBox::activated, this, [this](int index) {
        const QString entry = cboRowPrefix->itemText(index);
        if (cboRowPrefix->currentText() != entry) cboRowPrefix->setEditText(entry);
        if (cboRowPrefix->currentText().toStdString() != lastRowPrefix_) DumpPictureData(false);
    });
}

void frmMain::Form_Load() {
    sprite_->show();
    // Each selection runs its list's action at once, nested here.
    std::vector<const ListControl*> order;
    for (const ListControl& control : ListControls()) order.push_back(&control);
    std::sort(order.begin(), order.end(), [](const ListControl* a, const ListControl* b) { return a->startup < b->startup; });
    for (const ListControl* control : order) (this->*control->list)->setCurrentIndex(0);
    RestoreTarget();
    cmdPaste->setFocus();
}

void frmMain::RestoreTarget() {
    settings_ = std::make_unique<TargetSettings>();
    const TargetChoice stored = settings_->Load();
    if (stored == TargetChoice{}) return;  // nothing remembered: today's window, untouched
    OutputOptions main = ReadOptions();
    TargetChoice choice = ChooseTarget(stored.target, main);
    if (stored.custom) {
        choice = stored;
        ApplyToMainWindow(choice, main);
    }
    SetTarget(choice, main);
}

OutputOptions frmMain::ReadOptions() const {
    OutputOptions o;
    o.widthText = txtClip[0]->text().toStdString();
    o.heightText = txtClip[1]->text().toStdString();
    for (const ListControl& control : ListControls())
        if (control.index) o.*control.index = (this->*control.list)->currentIndex();
    o.rowPrefix = cboRowPrefix->currentText().toStdString();
    o.wrapText = txtWrapPt->text().toStdString();
    return o;
}

void frmMain::WriteSizeTexts(const SpriteSize& size) {
    // Writing the texts runs no action; unchanged texts are left alone so the
    // caret stays where the user put it.
    if (txtClip[0]->text() != ToQString(size.widthText)) txtClip[0]->setText(ToQString(size.widthText));
    if (txtClip[1]->text() != ToQString(size.heightText)) txtClip[1]->setText(ToQString(size.heightText));
}

std::string frmMain::ByteToText(int16_t intByte) const {
    return bitloom::ByteToText(intByte, ResolveNotation(cboRadix->currentIndex(), cboTxtFormat->currentIndex()));
}

void frmMain::Generate(bool reRead, const ResolvedOptions& options) {
    lastRowPrefix_ = cboRowPrefix->currentText().toStdString();
    FollowMainWindow(targetChoice_, ReadOptions());
    if (settings_) settings_->Save(targetChoice_);
    lastGeneration_ = TargetGeneration{};
    // A combination the converter refuses is refused here too, for the converter's own reason.
    if (UsesLayoutStages(targetChoice_)) lastGeneration_.error = ChoiceRefusal(targetChoice_, ReadOptions());
    if (lastGeneration_.error.empty()) {
        lastGeneration_ = GenerateForTarget(session_, reRead, options, targetChoice_, &frames_);
    } else {
        lastGeneration_.result.size = options.size;
        lastGeneration_.result.caption = DataSizeCaption(0);
    }
    // The listing moves to the listing box: a listing of megabytes is not copied.
    ShowGeneration(lastGeneration_.result.size, std::move(lastGeneration_.result.listing), lastGeneration_.result.caption);
    if (target_) target_->Refresh();
}

void frmMain::SetTarget(const TargetChoice& choice, const OutputOptions& main) {
    // The canvas needs composing again only when what it is drawn from changes.
    const bool recompose = !(choice.bits == targetChoice_.bits) || !(choice.fit == targetChoice_.fit) || main.invert != cboInvert->currentIndex() ||
                           main.padding != cboBGColor->currentIndex();
    targetChoice_ = choice;
    session_.SetPictureRule(choice.bits);
    session_.SetPictureFit(choice.fit);
    {
        // One generation for the whole change, once every control shows it.
        const QSignalBlocker blockers[] = {QSignalBlocker(cboByteOrder), QSignalBlocker(cboInvert),
                                           QSignalBlocker(cboBGColor),   QSignalBlocker(cboRle),
                                           QSignalBlocker(cboRadix),     QSignalBlocker(cboTxtFormat),
                                           QSignalBlocker(cboRowPrefix)};
        cboByteOrder->setCurrentIndex(main.byteOrder);
        cboInvert->setCurrentIndex(main.invert);
        cboBGColor->setCurrentIndex(main.padding);
        cboRle->setCurrentIndex(main.rle);
        if (cboRadix->currentIndex() != main.radix) {
            cboRadix->setCurrentIndex(main.radix);
            cboTxtFormat->clear();
            for (const std::string& entry : NotationList(main.radix)) cboTxtFormat->addItem(ToQString(entry));
        }
        cboTxtFormat->setCurrentIndex(main.notation);
        if (cboRowPrefix->currentText() != ToQString(main.rowPrefix)) cboRowPrefix->setEditText(ToQString(main.rowPrefix));
    }
    if (session_.Buffer().holdsPicture && recompose)
        RefreshPicture();
    else
        DumpPictureData(true);
}

void frmMain::MakeTargetWindow() {
    if (target_) return;
    target_ = new frmTarget(this);
    // It opens below the main window, not over it, as far as the screen has room.
    target_->move(frameGeometry().left(), frameGeometry().bottom() + 12);
    target_->FitToScreen();
}

void frmMain::ShowTargetWindow() {
    MakeTargetWindow();
    target_->show();
    target_->raise();
    target_->activateWindow();
}

void frmMain::ShowFontWindow() {
    // The Font window takes its layout from the Target window, which need not be shown.
    MakeTargetWindow();
    target_->ShowFontWindow();
}

void frmMain::ShowGeneration(const SpriteSize& size, std::string listing, const std::string& caption) {
    WriteSizeTexts(size);
    txtPreview->SetListing(std::move(listing));
    lblDataSize->setText(ToQString(caption));
    txtPreview->setAccessibleDescription(lblDataSize->text());
}

void frmMain::DumpPictureData(bool blnReRead) { Generate(blnReRead, ResolveOptions(ReadOptions())); }

void frmMain::RefreshPicture() {
    // The size is clamped once; the composition and the generation use that result.
    const ResolvedOptions options = ResolveOptions(ReadOptions());
    WriteSizeTexts(options.size);
    if (!session_.Compose(options)) return;
    if (!sprite_->isVisible()) sprite_->show();
    sprite_->RepaintNow();
    Generate(true, options);
}

bool frmMain::ImportImage(const QImage& image) { return ImportPicture(ImageToSurface(image)); }

bool frmMain::ImportPicture(std::optional<PixelSurface> picture, std::vector<PixelSurface> frames,
                            std::vector<int> delays) {
    if (!picture) return false;
    frames_ = std::move(frames);
    frameDelays_ = std::move(delays);
    const ImportSize size = session_.Import(std::move(*picture));
    txtClip[0]->setText(QString::number(size.width));
    txtClip[1]->setText(QString::number(size.height));
    RefreshPicture();
    return true;
}

void frmMain::PasteImage() {
    // An image that is offered but cannot be read, or breaks the limits that
    // every input must keep, gets the same message.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    OfferedPicture offered = PastedPicture(mime);
    // A file copied in a file manager is read as a dropped one, and says why it is refused.
    const bool file = mime && !mime->hasImage() && OffersFiles(mime);
    const std::string refused = offered.refusal;
    if (!ImportPicture(std::move(offered.picture), std::move(offered.frames), std::move(offered.delays))) {
        QMessageBox box(QMessageBox::Warning, "Error",
                        file && !refused.empty() ? ToQString(refused) : QString("Clipboard does not contain a bitmap."),
                        QMessageBox::Ok, this);
        box.exec();
    }
}

bool frmMain::AcceptsDrop(const QMimeData* mime) const {
    if (!mime || ended_) return false;
    // Any local file is taken without reading it (a FIFO would wait for a
    // writer): the drop says why, if it is refused.
    return mime->hasImage() || OffersFiles(mime);
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsDrop(event->mimeData())) event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event) {
    // A drop that turns out unreadable changes nothing; a dropped file says
    // why once the drop is over (the program it came from waits till then).
    OfferedPicture offered = DroppedPicture(event->mimeData());
    const bool file = !event->mimeData()->hasImage();
    const std::string refused = offered.refusal;
    if (ImportPicture(std::move(offered.picture), std::move(offered.frames), std::move(offered.delays))) {
        event->acceptProposedAction();
    } else if (file && !refused.empty()) {
        QTimer::singleShot(0, this, [this, refused] {
            if (!ended_) QMessageBox::warning(this, "Drop", ToQString(refused));
        });
    }
}

void frmMain::CopyListing() {
    auto* mime = new QMimeData;
    mime->setText(ToQString(txtPreview->Listing()));
    QGuiApplication::clipboard()->setMimeData(mime);  // replaces every format the clipboard held
}

bool frmMain::OpenPicture(const QString& path) {
    lastFolder_ = QFileInfo(path).absolutePath();
    OfferedPicture offered = FilePicture(path);
    const std::string refused = offered.refusal;
    if (ImportPicture(std::move(offered.picture), std::move(offered.frames), std::move(offered.delays))) return true;
    QMessageBox::warning(this, "Open Picture",
                         QFileInfo(path).fileName() + ": " +
                             (refused.empty() ? QString("not a picture that can be read") : ToQString(refused)));
    return false;
}

bool frmMain::SaveListing(const QString& path) {
    lastFolder_ = QFileInfo(path).absolutePath();
    const std::string& text = txtPreview->Listing();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
        file.commit())
        return true;
    QMessageBox::warning(this, "Save Listing", QFileInfo(path).fileName() + ": " + file.errorString());
    return false;
}

void frmMain::ShowAbout() {
    frmAbout about(this);
    about.exec();
}

void frmMain::EndProgram() {
    if (ended_) return;
    ended_ = true;
    sprite_->hide();
    if (target_) target_->hide();
    if (settings_) settings_->Flush();
    hide();
    if (onEndProgram) onEndProgram();
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The preview opens beside the main window, not over it.
    if (!spritePlaced_) {
        spritePlaced_ = true;
        const QRect frame = frameGeometry();
        sprite_->move(frame.right() + 12, frame.top());
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    EndProgram();
    event->accept();
}

void frmMain::RefillNotationList() {
    const NotationRefill refill = RefillNotation(cboTxtFormat->currentIndex(), cboRadix->currentIndex());
    {
        // Emptying and refilling the list is not a selection.
        QSignalBlocker blocker(cboTxtFormat);
        cboTxtFormat->clear();
        for (const std::string& entry : refill.entries) cboTxtFormat->addItem(ToQString(entry));
        cboTxtFormat->setCurrentIndex(-1);
    }
    if (refill.index != -1) cboTxtFormat->setCurrentIndex(refill.index);
    DumpPictureData(false);
}

void frmMain::ApplyWrapField() {
    txtWrapPt->setText(ToQString(WrapFieldText(txtWrapPt->text().toStdString())));
    DumpPictureData(false);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The preview window takes drops as the main window does.
    if (!ended_ && watched == sprite_) {
        if (event->type() == QEvent::DragEnter) {
            dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::Drop) {
            dropEvent(static_cast<QDropEvent*>(event));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace bitloom
