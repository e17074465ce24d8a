/*
 * Builds the window in which a target layout is chosen, edited, kept as a preset and checked
 * against thumbnails. The main window owns the choice: the handlers here copy main_->Target(),
 * change the copy and hand it to SetTarget with the main window's options. Refresh goes the other
 * way and writes the choice in effect, its error, its drawing call and its bytes into the
 * controls. While it does so refreshing_ is set, so that the handlers do not take those writes for
 * edits. The thumbnails keep a pointer to the bytes they show and read them when painted.
 */
#include "frm_target.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

#include "app_icon.h"
#include "choice_options.h"
#include "flow_grid_layout.h"
#include "frm_font.h"
#include "frm_main.h"
#include "listing_accessible.h"
#include "option_rules.h"
#include "pasted_data.h"
#include "target_settings.h"
#include "window_fit.h"

namespace bitloom {
namespace {

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The list's entries of the user's presets hold the name; their heading is marked.
constexpr int kUserPresetRole = Qt::UserRole + 1;
constexpr int kUserPresetHeadingRole = Qt::UserRole + 2;
constexpr int kThumbWidth = 128;   // logical pixels of a thumbnail's picture: a 128 x 64 display whole
constexpr int kThumbHeight = 72;
// Room under the box for the caption: paintEvent elides the name to about two lines' width and
// puts the note on a line after it.
constexpr int kCaptionHeight = 44;

// The clipboard takes ownership of the mime object, so it must not be deleted here.
void CopyText(const QString& text) {
    auto* mime = new QMimeData;
    mime->setText(text);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// The position of an entry carries its meaning: ReadCustom and ShowCustom convert list indexes to
// and from enum values, so entries must stay in the order of the enum they stand for.
QComboBox* MakeList(QWidget* parent, const QStringList& entries) {
    auto* list = new QComboBox(parent);
    list->addItems(entries);
    return list;
}

// The name a screen reader says: the text without its access key, colon, or
// the number that stands for a key of its own ("&3 Mask goes:" is "Mask goes").
QString SpokenName(const QString& text) {
    // The pattern is anchored at the start, so the ampersand has to go first: "&3 Mask goes:"
    // becomes "3 Mask goes", and then the number matches and is taken off.
    static const QRegularExpression number("^[0-9] ");
    return QString(text).remove('&').remove(':').remove(number);
}

// Ties a label to its control, so that the label's access key moves the focus there. It overwrites
// the control's accessible name, so a caller that wants another name must set it after this call.
QLabel* Buddy(const QString& text, QWidget* control, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    // A screen reader may read the label that names a control, not its name.
    label->setAccessibleName(SpokenName(text));
    control->setAccessibleName(SpokenName(text));
    return label;
}

}  // namespace

TargetThumbnail::TargetThumbnail(int target, QWidget* parent) : QAbstractButton(parent), target_(target) {
    setFocusPolicy(Qt::StrongFocus);
    // Checked shows the chosen target; not exclusive, so that Tab visits every thumbnail.
    setCheckable(true);
    // A negative number stands for the custom layout, which has no entry in Targets(); returning
    // here keeps it from being used as an index below. Any other number must be a valid index.
    if (target < 0) {
        setAccessibleName("Custom layout");
        setAccessibleDescription("The bytes as the custom layout draws them");
        return;
    }
    const TargetEntry& entry = Targets()[target];
    setAccessibleName(ToQString(entry.name));
    setAccessibleDescription("The bytes as this target draws them; press to choose it");
    setToolTip(ToQString(entry.name + "\n" + entry.legend));
}

bool TargetThumbnail::event(QEvent* event) {
    const bool handled = QAbstractButton::event(event);
    // It paints every pixel of its own, so nothing beneath is painted again
    // when it changes (set after the style's polish, which clears it).
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

// Steps down one whole zoom at a time until both sides fit. A picture 200 wide at 4:1 asks for
// 800, then 600, then 400, and stops at 1:1 even if 200 were still over the limit. A zoom of 0
// (Fit) comes back as 0.
int TargetThumbnail::ShownZoom() const {
    // The zoom asked for, less where the box would grow too large, no less than 1:1.
    int zoom = zoom_;
    while (zoom > 1 && (width_ * zoom > kMaxZoomedSide || height_ * zoom > kMaxZoomedSide)) --zoom;
    return zoom;
}

// The size of the picture area in logical pixels, without margins or caption. Fit, or a picture
// without a size, gives the fixed 128 x 72. Zoomed, a 16 x 16 picture at 2:1 needs 32 x 32 and
// gets 128 x 32, because the caption needs the width.
QSize TargetThumbnail::Box() const {
    if (zoom_ <= 0 || width_ <= 0 || height_ <= 0) return {kThumbWidth, kThumbHeight};
    // At least room for the caption's width.
    const int zoom = ShownZoom();
    return {std::max(kThumbWidth, std::min(kMaxZoomedSide, width_ * zoom)), std::max(16, std::min(kMaxZoomedSide, height_ * zoom))};
}

// The 8 added each way is the margin of 4 on both sides that paintEvent leaves by placing the box
// at (4, 4). In Fit that makes 136 x 124. Change the two together.
QSize TargetThumbnail::sizeHint() const { return Box() + QSize(8, kCaptionHeight + 8); }

// The zoom decides both how the picture is sampled and how large the widget is, so the cached
// image is marked for a new build and the layout is told that the size hint changed.
void TargetThumbnail::SetZoom(int zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    dirty_ = true;
    updateGeometry();
    update();
}

// Keeps the pointer, not a copy of the bytes, so the string must stay alive until the next Show.
// It must also be called again when the bytes change, since a new picture is built only after
// dirty_ is set. The entry is copied, so the caller may pass a local one.
void TargetThumbnail::Show(const ByteString* data, int width, int height, const TargetEntry& entry) {
    // In Fit the box is the same for every picture size; only a zoomed thumbnail changes its size
    // hint with the picture.
    const bool resized = zoom_ > 0 && (width != width_ || height != height_);
    data_ = data;
    width_ = width;
    height_ = height;
    entry_ = entry;
    dirty_ = true;
    if (resized) updateGeometry();
    update();  // only a visible thumbnail is painted, and only then read
}

// Works in two stages: when dirty_ is set and the bytes can be read, they are decoded into image_;
// then the box, the image or a message, the caption and the focus frame are drawn. A repaint for
// focus or exposure reuses image_ and decodes nothing.
void TargetThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSize boxSize = Box();
    const QRect box(QPoint(4, 4), boxSize);
    // The widget has WA_OpaquePaintEvent set, so Qt clears nothing beforehand: the whole rectangle
    // must be filled here or old pixels would stay around the box.
    painter.fillRect(rect(), palette().window());
    if (isChecked()) painter.fillRect(rect(), palette().highlight().color().lighter(160));
    const qreal ratio = devicePixelRatioF();
    // The box in device pixels, which the sampling and scaling below work in: 128 logical pixels
    // at a ratio of 1.5 are 192.
    const int boxW = qRound(boxSize.width() * ratio), boxH = qRound(boxSize.height() * ratio);
    // The order of the tests matters: the layout is asked whether it can read the size only when
    // there are bytes and both sides are above zero.
    const bool readable = data_ && width_ > 0 && height_ > 0 && !data_->empty() && ReadsAtSize(width_, height_, entry_);
    if (dirty_ && readable) {
        // The picture in device pixels: fitted, no more samples than the box
        // holds, whole multiples when smaller; zoomed, every pixel of the part the box holds.
        int outW = width_, outH = height_, partW = width_, partH = height_;
        if (zoom_ == 0) {
            // A picture larger than the box is sampled down by one factor for both sides: 256 x
            // 128 in 128 x 72 gives min(0.5, 0.5625) = 0.5 and so 128 x 64. A smaller one keeps
            // its own size and is enlarged when drawn. At least 1 is kept each way, since 1000 x 1
            // would otherwise round to a height of 0.
            const double fit = std::min(double(boxW) / width_, double(boxH) / height_);
            partW = outW = std::max(1, fit >= 1 ? width_ : int(width_ * fit));
            partH = outH = std::max(1, fit >= 1 ? height_ : int(height_ * fit));
        } else {
            // Device pixels for one picture pixel. Dividing the box by it gives how many columns
            // and rows fit: a box of 128 at a scale of 2 holds 64. outW and outH stay at the full
            // size, so the picture is read unscaled and just its top-left part is copied into the
            // image.
            const qreal scale = ShownZoom() * ratio;
            partW = std::min(width_, std::max(1, int(boxW / scale)));
            partH = std::min(height_, std::max(1, int(boxH / scale)));
        }
        // Without planes or a mask a pixel is one bit, so the cheaper bit reader and a grey image
        // do; a set bit is drawn black.
        if (entry_.planes == PlaneMode::None && !entry_.layout.mask) {
            const BitImage bits = ReadUnderLayout(*data_, width_, height_, entry_, outW, outH);
            image_ = QImage(partW, partH, QImage::Format_Grayscale8);
            for (int y = 0; y < partH; ++y) {
                uchar* line = image_.scanLine(y);
                for (int x = 0; x < partW; ++x) line[x] = bits.At(x, y) ? 0 : 255;
            }
        } else {
            // Levels and colours as the panel shows them; what the mask hides shows a checkerboard behind.
            const std::vector<Shade> shades = ReadShadesUnderLayout(*data_, width_, height_, entry_, outW, outH);
            image_ = QImage(partW, partH, QImage::Format_RGB32);
            for (int y = 0; y < partH; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
                for (int x = 0; x < partW; ++x) {
                    // Indexed by the value of Shade, so the colours must stand in the order of
                    // that enum. Clear is tested first below and does not use the table.
                    static const QRgb kColours[] = {qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(170, 170, 170),
                                                    qRgb(85, 85, 85),    qRgb(200, 0, 0),   qRgb(230, 190, 0)};
                    // The rows of shades are outW long, not partW: when zoomed, the part shown can
                    // be narrower than the picture that was read, and partW as the stride would
                    // slant it.
                    const Shade shade = shades[static_cast<size_t>(y) * outW + x];
                    line[x] = shade == Shade::Clear ? ((x + y) % 2 ? qRgb(150, 200, 230) : qRgb(220, 240, 250))
                                                    : kColours[static_cast<int>(shade)];
                }
            }
        }
        dirty_ = false;
        // Counts the pictures built, not the calls of paintEvent: a repaint from the cached image
        // leaves it alone.
        ++paints;
    }
    painter.fillRect(box, QColor(128, 128, 128));
    if (!readable) {
        // Nothing to draw, said in the box rather than left blank.
        note_ = !data_ || data_->empty() ? QString("no bytes")
                : QString("cells of %1 x %2 do not divide %3 x %4")
                      .arg(entry_.layout.cellWidth).arg(entry_.layout.cellHeight).arg(width_).arg(height_);
        painter.setPen(Qt::white);
        painter.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, note_);
        // Drops the picture of earlier bytes. dirty_ was not cleared on this path, so the next
        // readable bytes are decoded anew.
        image_ = QImage();
    } else if (!image_.isNull()) {
        // A whole number of device pixels to a pixel of the picture, as the screen shows the real thing.
        const int scale = zoom_ > 0 ? std::max(1, qRound(ShownZoom() * ratio))
                                    : std::max(1, std::min(boxW / image_.width(), boxH / image_.height()));
        // The painter works in logical pixels, so the device size is divided by the ratio again.
        // The offsets below centre the picture, and max with 0 keeps its top-left corner in the
        // box when it is the larger of the two.
        const QSizeF shown = QSizeF(image_.width() * scale, image_.height() * scale) / ratio;
        const QRectF target(box.x() + std::max(0.0, (box.width() - shown.width()) / 2),
                            box.y() + std::max(0.0, (box.height() - shown.height()) / 2), shown.width(), shown.height());
        painter.save();
        // Keeps a picture that comes out larger than the box from running into the caption or the
        // neighbouring margin.
        painter.setClipRect(box);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image_);
        painter.restore();
        const bool smaller = image_.width() < width_ || image_.height() < height_;
        // The note gives the scale really drawn, in logical pixels, rather than the one asked for:
        // 3 device pixels at a ratio of 1.25 read "2.4:1".
        note_ = zoom_ == 0 && smaller ? QString("reduced") : QString("%1:1").arg(QString::number(scale / ratio, 'g', 3));
        if (zoom_ > 0 && smaller) note_ += ", top-left part";
    }
    painter.setPen(palette().windowText().color());
    const QRect caption(2, boxSize.height() + 6, width() - 4, kCaptionHeight);
    // The name up to its first list of libraries: the full name is the tooltip and the accessible name.
    std::string shortName = target_ < 0 ? "Custom" : Targets()[target_].name;
    // find gives npos, the largest value, when a separator is missing, so min picks whichever
    // comes first and a name with neither is kept whole. "One, two: three" becomes "One".
    shortName = shortName.substr(0, std::min(shortName.find(", "), shortName.find(": ")));
    const QString name = ToQString(shortName);
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     fontMetrics().elidedText(name, Qt::ElideRight, (width() - 4) * 2) +
                         (readable ? "\n" + note_ : QString()));
    if (hasFocus()) {
        QPen pen(palette().highlight().color(), 2, Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

// The steps depend on each other: BuildLayout creates the controls, Refresh fills them from the
// main window, and the last two measure the filled panels. The main window is the parent, so it
// also destroys this window; Qt::Window keeps it a top-level one.
frmTarget::frmTarget(frmMain* main) : QWidget(main, Qt::Window), main_(main) {
    setObjectName("frmTarget");
    setWindowTitle("Target");
    setWindowIcon(AppIcon());
    BuildLayout();
    Refresh();
    KeepThumbnailsWhole();
    FitToScreen();
}

// Has to run again after a change in the thumbnails' size, as the zoom handler and ShowThumbnails
// do.
void frmTarget::KeepThumbnailsWhole() {
    // The parting bar stops where a column of thumbnails (and the rows under them) would need a sideways scroll.
    scrollThumbnails->setMinimumWidth(fraThumbnails->minimumSizeHint().width() +
                                      scrollThumbnails->verticalScrollBar()->sizeHint().width());
}

int frmTarget::ControlsWidth() const {
    // The list wide enough for its longest names, and the custom panel whole.
    return std::max(WholeSize(scrollLeft).width(), 720) + scrollLeft->verticalScrollBar()->sizeHint().width();
}

QSize frmTarget::PreferredSize() const {
    // Both panels whole, side by side, with the row below.
    const QSize controls = WholeSize(scrollLeft), shown = WholeSize(scrollThumbnails);
    const QMargins m = layout()->contentsMargins();
    const int bar = scrollLeft->verticalScrollBar()->sizeHint().width();
    // ControlsWidth already contains the left panel's scroll bar; bar adds the same room for the
    // thumbnails' panel.
    return {m.left() + m.right() + ControlsWidth() + shown.width() + splPanels->handleWidth() + bar,
            m.top() + m.bottom() + std::max(controls.height(), shown.height()) + layout()->spacing() +
                cmdClose->sizeHint().height()};
}

// Sizes the window first and divides the width it really got afterwards. With 1000 to share,
// controls asking 740 and a thumbnail minimum of 160, the thumbnails get 260. With 800 they get
// their 160 rather than 60, and the controls scroll in 640.
void frmTarget::FitToScreen() {
    FitOnScreen(this, PreferredSize());
    // The controls as wide as they ask, the thumbnails the rest (no less than a column of them).
    const QMargins m = layout()->contentsMargins();
    const int total = width() - m.left() - m.right() - splPanels->handleWidth();
    const int shown = std::max(scrollThumbnails->minimumWidth(), total - ControlsWidth());
    splPanels->setSizes({std::max(0, total - shown), shown});
}

void frmTarget::keyPressEvent(QKeyEvent* event) {
    if (CloseOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void frmTarget::BuildLayout() {
    // Two panels that scroll apart (the controls, the thumbnails), beside each
    // other, so that the window fits a small or scaled screen; Close below.
    auto* outer = new QVBoxLayout(this);
    auto* leftPanel = new QWidget(this);
    auto* left = new QVBoxLayout(leftPanel);
    left->setContentsMargins(0, 0, 4, 0);

    lstTargets = new QTreeWidget(this);
    lstTargets->setColumnCount(2);
    lstTargets->setHeaderLabels({"Target", "Layout"});
    lstTargets->setRootIsDecorated(false);
    lstTargets->setAllColumnsShowFocus(true);
    lstTargets->setMinimumWidth(320);
    lstTargets->setMinimumHeight(160);
    left->addWidget(Buddy("&Targets:", lstTargets, this));
    left->addWidget(lstTargets);
    std::string group;
    for (size_t i = 0; i < Targets().size(); ++i) {
        const TargetEntry& entry = Targets()[i];
        // A heading is added whenever the group differs from the entry before, so the entries of a
        // group must stand together in Targets() or its heading would appear twice.
        if (entry.group != group) {
            group = entry.group;
            auto* header = new QTreeWidgetItem(lstTargets, {ToQString(group)});
            // Not an entry: the keys pass over it and a click leaves the chosen entry chosen.
            header->setFlags(Qt::NoItemFlags);
            header->setForeground(0, lstTargets->palette().windowText());
            header->setData(0, Qt::AccessibleDescriptionRole, QString("group heading"));
            QFont bold = header->font(0);
            bold.setBold(true);
            header->setFont(0, bold);
        }
        auto* item = new QTreeWidgetItem(lstTargets, {ToQString(entry.name), ToQString(entry.legend)});
        // The row carries its index in Targets(), which the selection handler passes to Choose and
        // Refresh looks for. Headings and user presets lack this value, and that is how they are
        // told apart.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        item->setToolTip(0, ToQString(entry.legend));
        item->setToolTip(1, ToQString(entry.legend));
    }
    ListUserPresets();
    lstTargets->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(lstTargets, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Refresh and ListUserPresets move the current row themselves; without this test that
        // would choose a target again from inside the update. The item is null when the list has
        // no current row.
        if (refreshing_ || !item) return;
        if (const QVariant preset = item->data(0, kUserPresetRole); preset.isValid()) {
            ChooseUserPreset(preset.toString().toStdString());
            return;
        }
        if (!item->data(0, Qt::UserRole).isValid()) return;
        // Arrowing through the list changes the main window's options at once;
        // a screen reader is told which, since its user hears no other sign.
        // (Asked only while someone listens: a list move is otherwise no slower.)
        const bool listening = AccessibilityListening();
        // Must be read before Choose, which puts the target's values into the main window;
        // SayMainWindowChanges compares the two states.
        const QStringList before = listening ? MainWindowOptions() : QStringList();
        Choose(item->data(0, Qt::UserRole).toInt());
        if (listening) SayMainWindowChanges(before);
    });

    lblChoice = new QLabel(this);
    QFont bold = lblChoice->font();
    bold.setBold(true);
    lblChoice->setFont(bold);
    lblChoice->setAccessibleDescription("Chosen target");  // the name is the text shown
    left->addWidget(lblChoice);
    lblSettings = new QLabel(this);
    lblSettings->setWordWrap(true);
    lblSettings->setAccessibleDescription("Settings");
    left->addWidget(lblSettings);
    lblError = new QLabel(this);
    lblError->setWordWrap(true);
    lblError->setStyleSheet("color: #b00000");
    lblError->setAccessibleDescription("Problem");
    left->addWidget(lblError);

    auto* calls = new QGridLayout;
    txtDrawCall = new QLineEdit(this);
    txtDrawCall->setReadOnly(true);
    cmdCopyDrawCall = new QPushButton("Copy &Drawing Call", this);
    calls->addWidget(Buddy("Drawing c&all:", txtDrawCall, this), 0, 0);
    calls->addWidget(txtDrawCall, 0, 1);
    calls->addWidget(cmdCopyDrawCall, 0, 2);
    txtCommandLine = new QLineEdit(this);
    txtCommandLine->setReadOnly(true);
    cmdCopyCommandLine = new QPushButton("Copy Co&mmand Line", this);
    calls->addWidget(Buddy("Comma&nd line:", txtCommandLine, this), 1, 0);
    calls->addWidget(txtCommandLine, 1, 1);
    calls->addWidget(cmdCopyCommandLine, 1, 2);
    left->addLayout(calls);
    // Copies the stored call, not the field's text, because the field shows the line breaks as
    // marks and drops the tabs.
    connect(cmdCopyDrawCall, &QPushButton::clicked, this, [this] { CopyText(drawCall_); });
    connect(cmdCopyCommandLine, &QPushButton::clicked, this, [this] { CopyText(txtCommandLine->text()); });

    cmdCustomise = new QPushButton("Cu&stomise", this);
    cmdCustomise->setCheckable(true);
    cmdCustomise->setAccessibleName("Customise");
    cmdFont = new QPushButton("&Font...", this);
    cmdFont->setAccessibleName("Font");
    cmdFont->setToolTip("Glyph data from a font file, in this layout or a font library's format");
    cmdSavePreset = new QPushButton("Save as Preset...", this);
    cmdSavePreset->setToolTip("The settings in effect under a name of your own: listed here, and "
                              "bitloom-convert --preset NAME");
    cmdRenamePreset = new QPushButton("Rename Preset...", this);
    cmdDeletePreset = new QPushButton("Delete Preset", this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(cmdCustomise);
    buttonRow->addWidget(cmdFont);
    buttonRow->addStretch(1);
    left->addLayout(buttonRow);
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(cmdSavePreset);
    presetRow->addWidget(cmdRenamePreset);
    presetRow->addWidget(cmdDeletePreset);
    presetRow->addStretch(1);
    left->addLayout(presetRow);
    // Each asks for what it needs and says why it could not.
    const auto tell = [this](const QString& error) {
        // An empty text means success; SavePreset, RenamePreset and DeletePreset all report in
        // this way.
        if (!error.isEmpty()) QMessageBox::warning(this, "Preset", error);
    };
    connect(cmdSavePreset, &QPushButton::clicked, this, [this, tell] {
        bool ok = false;
        const QString name = QInputDialog::getText(this, "Save as Preset", "Name (letters, digits, -, _ and .):",
                                                   QLineEdit::Normal, ToQString(main_->Target().userPreset), &ok);
        // ok is false when the dialog was cancelled, and then nothing is saved. An empty name is
        // passed on like any other, and what SavePreset answers is shown.
        if (ok) tell(SavePreset(name.trimmed().toStdString()));
    });
    connect(cmdRenamePreset, &QPushButton::clicked, this, [this, tell] {
        // The name is copied before the dialog opens, so the rename applies to the preset that was
        // in effect when the button was pressed. Refresh enables this button and Delete only while
        // a preset is in effect.
        const std::string from = main_->Target().userPreset;
        bool ok = false;
        const QString name = QInputDialog::getText(this, "Rename Preset", "New name:", QLineEdit::Normal, ToQString(from), &ok);
        if (ok) tell(RenamePreset(from, name.trimmed().toStdString()));
    });
    connect(cmdDeletePreset, &QPushButton::clicked, this, [this, tell] {
        const std::string name = main_->Target().userPreset;
        if (QMessageBox::question(this, "Delete Preset", "Delete the preset " + ToQString(name) + "?") == QMessageBox::Yes)
            tell(DeletePreset(name));
    });
    connect(cmdFont, &QPushButton::clicked, this, [this] { ShowFontWindow(); });
    fraCustom = new QGroupBox("Custom layout", this);
    fraCustom->setLayout(new QVBoxLayout);
    fraCustom->layout()->addWidget(BuildCustom());
    fraCustom->setVisible(false);
    left->addWidget(fraCustom);
    left->addStretch(1);
    connect(cmdCustomise, &QPushButton::toggled, this, [this](bool on) {
        fraCustom->setVisible(on);
        // ShowCustom leaves the allowed values alone while the panel is hidden, so they are worked
        // out here when it opens.
        if (on) ShowAllowed(main_->Target());
        // Grown by the custom controls as far as the screen has room (the rest scrolls), on the screen it is on.
        FitToScreen();
        // Comes after FitToScreen, since where to scroll depends on the panel's final height.
        if (on) scrollLeft->ensureWidgetVisible(fraCustom, 0, 0);
    });

    fraThumbnails = new QGroupBox("Will it dra&w right?", this);
    auto* right = new QVBoxLayout(fraThumbnails);
    cboZoom = MakeList(fraThumbnails, {"Fit", "1:1", "2:1", "3:1", "4:1"});
    cboZoom->setToolTip("Fit: each thumbnail in a small box; 1:1 and more: a pixel of the picture as whole screen pixels");
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(Buddy("Thumbnail scale:", cboZoom, fraThumbnails));
    zoomRow->addWidget(cboZoom);
    zoomRow->addStretch(1);
    right->addLayout(zoomRow);
    // As many columns as the panel's width holds.
    grdThumbnails = new FlowGridLayout(nullptr, 3);
    grdThumbnails->setSpacing(6);
    for (size_t i = 0; i < Targets().size(); ++i) {
        auto* thumb = new TargetThumbnail(static_cast<int>(i), fraThumbnails);
        grdThumbnails->addWidget(thumb);
        // i is captured by value, as the click comes long after the loop. The click also toggles
        // the button's own check mark, which ShowThumbnails sets again from the choice.
        connect(thumb, &QAbstractButton::clicked, this, [this, i] { Choose(static_cast<int>(i)); });
        thumbnails.push_back(thumb);
    }
    // The custom layout's own, after the targets (shown while the choice is custom); pressing it keeps the choice.
    thumbCustom = new TargetThumbnail(-1, fraThumbnails);
    thumbCustom->setChecked(true);
    thumbCustom->setVisible(false);
    grdThumbnails->addWidget(thumbCustom);
    connect(thumbCustom, &QAbstractButton::clicked, this, [this] { thumbCustom->setChecked(true); });
    right->addLayout(grdThumbnails);
    lblShowing = new QLabel(fraThumbnails);
    lblShowing->setWordWrap(true);
    lblShowing->setAccessibleDescription("Thumbnails show");
    right->addWidget(lblShowing);
    auto* pasteRow = new QHBoxLayout;
    cmdPasteData = new QPushButton("&Paste Data", fraThumbnails);
    spnDataWidth = new QSpinBox(fraThumbnails);
    spnDataHeight = new QSpinBox(fraThumbnails);
    for (QSpinBox* spin : {spnDataWidth, spnDataHeight}) {
        spin->setRange(1, 999);
        spin->setValue(8);
    }
    spnDataHeight->setAccessibleName("Data height");
    pasteRow->addWidget(cmdPasteData);
    pasteRow->addWidget(Buddy("Data si&ze:", spnDataWidth, fraThumbnails));
    // Set after Buddy, which has just named the box "Data size"; the height box has no label of
    // its own and is named directly.
    spnDataWidth->setAccessibleName("Data width");
    pasteRow->addWidget(spnDataWidth);
    pasteRow->addWidget(new QLabel("x", fraThumbnails));
    pasteRow->addWidget(spnDataHeight);
    pasteRow->addStretch(1);
    right->addLayout(pasteRow);
    cmdShowCurrent = new QPushButton("Show Cu&rrent Bytes", fraThumbnails);
    right->addWidget(cmdShowCurrent, 0, Qt::AlignLeft);
    auto* frameRow = new QHBoxLayout;
    spnFrame = new QSpinBox(fraThumbnails);
    spnFrame->setRange(0, 0);
    cmdPlay = new QPushButton("&0 Play", fraThumbnails);
    cmdPlay->setCheckable(true);
    cmdPlay->setAccessibleName("Play the frames");
    frameRow->addWidget(Buddy("&9 Frame:", spnFrame, fraThumbnails));
    frameRow->addWidget(spnFrame);
    frameRow->addWidget(cmdPlay);
    frameRow->addStretch(1);
    right->addLayout(frameRow);
    lblFrames = new QLabel(fraThumbnails);
    lblFrames->setWordWrap(true);
    lblFrames->setAccessibleDescription("Frames");
    right->addWidget(lblFrames);
    tmrPlay = new QTimer(this);
    connect(tmrPlay, &QTimer::timeout, this, [this] {
        // Goes round: with a maximum of 3 the frames run 0, 1, 2, 3, 0. Setting the value also
        // redraws through the valueChanged handler, and PlayDelay below then reads the delay of
        // the frame now shown.
        spnFrame->setValue(spnFrame->value() >= spnFrame->maximum() ? 0 : spnFrame->value() + 1);
        // Setting the interval restarts the timer: only when the next frame's delay differs.
        if (const int next = PlayDelay(); next != tmrPlay->interval()) tmrPlay->setInterval(next);
    });
    // The single place where the timer is started and stopped. ShowFrames unchecks the button when
    // fewer than two frames are left, and so stops the timer through this handler too.
    connect(cmdPlay, &QPushButton::toggled, this, [this](bool on) {
        cmdPlay->setText(on ? "&0 Stop" : "&0 Play");
        cmdPlay->setAccessibleName(on ? "Stop the frames" : "Play the frames");
        if (on) tmrPlay->start(PlayDelay());
        else tmrPlay->stop();
    });
    connect(spnFrame, &QSpinBox::valueChanged, this, [this] {
        // ShowFrames lowers the maximum during Refresh, which can change the value and land here.
        // Refresh calls ShowFrames and ShowThumbnails itself, so nothing is lost by leaving.
        if (refreshing_) return;
        ShowFrames();
        ShowThumbnails();
    });
    right->addStretch(1);

    scrollLeft = ScrollPanel(leftPanel, this);
    scrollThumbnails = ScrollPanel(fraThumbnails, this);
    splPanels = SidePanels(scrollLeft, scrollThumbnails, this);
    outer->addWidget(splPanels, 1);
    cmdClose = AddCloseRow(outer, this);
    connect(cmdPasteData, &QPushButton::clicked, this, [this] { PasteData(); });
    // The list index is the zoom itself: 0 is Fit and 1 to 4 are 1:1 to 4:1, so an entry inserted
    // in the middle would shift the scales.
    connect(cboZoom, &QComboBox::currentIndexChanged, this, [this](int zoom) {
        for (TargetThumbnail* thumb : thumbnails) thumb->SetZoom(zoom);
        thumbCustom->SetZoom(zoom);
        // The grid has to forget its old sizes before KeepThumbnailsWhole measures the group box,
        // or the minimum width would follow the previous zoom.
        grdThumbnails->invalidate();
        KeepThumbnailsWhole();
    });
    connect(cmdShowCurrent, &QPushButton::clicked, this, [this] {
        showingPasted_ = false;
        ShowThumbnails();
    });
    for (QSpinBox* spin : {spnDataWidth, spnDataHeight})
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            // The two fields describe pasted bytes; the current bytes take their size from the
            // main window, so there is nothing to redraw for them.
            if (showingPasted_) ShowThumbnails();
        });
}

// Creates the controls of the custom layout in a grid of two fields to a row and connects them to
// ReadCustom. The caller puts the returned panel into its group box; the values come later, from
// ShowCustom.
QWidget* frmTarget::BuildCustom() {
    auto* panel = new QWidget(this);
    auto* form = new QGridLayout(panel);
    cboDither = MakeList(panel, {"Threshold", "Floyd-Steinberg dithering", "Atkinson dithering", "Bayer 4 x 4 dithering"});
    spnThreshold = new QSpinBox(panel);
    // 765 is 3 x 255, the sum for white. By the rule in the tooltip, 1 makes pure black alone dark
    // and 765 makes everything but pure white dark.
    spnThreshold->setRange(1, 765);
    spnThreshold->setToolTip("A pixel is dark when red + green + blue (0 to 765) is below this");
    cboFit = MakeList(panel, {"As it is (cropped)", "Scaled, keeping proportions", "Stretched to the size"});
    cboFit->setToolTip("How the picture meets the sprite size (the main window's Width and Height)");
    chkCentre = new QCheckBox("Centred", panel);
    chkCentre->setToolTip("The picture in the middle of the sprite, not at its top-left corner");
    chkBackground = new QCheckBox("Background:", panel);
    chkBackground->setToolTip("The colour (RRGGBB) under transparent pixels and around a picture that leaves the sprite bare");
    txtBackground = new QLineEdit(panel);
    txtBackground->setAccessibleName("Background colour RRGGBB");
    txtBackground->setMaxLength(6);
    txtBackground->setPlaceholderText("000000");
    txtBackground->setMaximumWidth(90);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{chkCentre, chkBackground})
        button->setAccessibleName(SpokenName(button->text()));
    cboPacking = MakeList(panel, {"Horizontal", "Vertical", "Page", "Apple II hi-res", "ZX Spectrum screen"});
    cboBitOrder = MakeList(panel, {"MSB first (bit 7)", "LSB first (bit 0)"});
    cboRotate = MakeList(panel, {"0", "90", "180", "270"});
    cboFlip = MakeList(panel, {"None", "Horizontal", "Vertical", "Both"});
    chkCells = new QCheckBox("&Cells", panel);
    spnCellWidth = new QSpinBox(panel);
    spnCellHeight = new QSpinBox(panel);
    for (QSpinBox* spin : {spnCellWidth, spnCellHeight}) spin->setRange(1, 999);
    spnCellWidth->setAccessibleName("Cell width");
    spnCellHeight->setAccessibleName("Cell height");
    spnAlign = new QSpinBox(panel);
    spnAlign->setRange(1, 4096);
    chkSizeHeader = new QCheckBox("Size &header", panel);
    txtLabel = new QLineEdit(panel);
    txtEquate = new QLineEdit(panel);
    cboFormat = MakeList(panel, {"Listing", "C array", "XBM"});
    txtCAttribute = new QLineEdit(panel);
    cboLineEnd = MakeList(panel, {"CR LF", "LF"});

    // Counts fields, not grid rows: field n sits in grid row n / 2, with its label in column 0 or
    // 3 and its control in the column after. Field 5 is in grid row 2, columns 3 and 4. Whatever
    // is placed without add has to raise it by hand.
    int row = 0;
    auto add = [&](const QString& text, QWidget* control, QWidget* second = nullptr) {
        const int column = (row % 2) * 3;
        form->addWidget(Buddy(text, control, panel), row / 2, column);
        if (second) {
            auto* both = new QHBoxLayout;
            both->addWidget(control);
            both->addWidget(second);
            form->addLayout(both, row / 2, column + 1);
        } else {
            form->addWidget(control, row / 2, column + 1);
        }
        ++row;
    };
    add("Blac&k and white:", cboDither);
    add("Threshold le&vel:", spnThreshold);
    add("Fit:", cboFit);
    form->addWidget(chkCentre, row / 2, (row % 2) * 3, 1, 2);
    ++row;
    form->addWidget(chkBackground, row / 2, (row % 2) * 3);
    form->addWidget(txtBackground, row / 2, (row % 2) * 3 + 1);
    ++row;
    add("B&yte order:", cboPacking);
    add("&Bit order:", cboBitOrder);
    add("R&otate:", cboRotate);
    add("Fl&ip:", cboFlip);
    form->addWidget(chkCells, row / 2, (row % 2) * 3);
    {
        auto* both = new QHBoxLayout;
        both->addWidget(spnCellWidth);
        both->addWidget(new QLabel("x", panel));
        both->addWidget(spnCellHeight);
        form->addLayout(both, row / 2, (row % 2) * 3 + 1);
        ++row;
    }
    add("Ali&gn:", spnAlign);
    form->addWidget(chkSizeHeader, row / 2, (row % 2) * 3, 1, 2);
    ++row;
    add("&Label:", txtLabel);
    add("E&quate:", txtEquate);
    add("Te&xt format:", cboFormat);
    add("C attrib&ute:", txtCAttribute);
    add("Line &ends:", cboLineEnd);

    // The stages beside the layout: masks, shifted copies, comment art, planes and frames.
    chkMask = new QCheckBox("&1 Mask beside the bits", panel);
    chkMask->setToolTip("A mask plane from the picture's transparency (opaque where alpha is at least half)");
    chkMaskColour = new QCheckBox("&2 Key colour:", panel);
    chkMaskColour->setToolTip("Pixels of exactly this colour (RRGGBB) are transparent too");
    txtMaskColour = new QLineEdit(panel);
    txtMaskColour->setAccessibleName("Key colour RRGGBB");
    txtMaskColour->setMaxLength(6);
    txtMaskColour->setPlaceholderText("FF00FF");
    cboMaskInterleave = MakeList(panel, {"After each byte", "After each row", "After each cell", "In an array of its own"});
    cboMaskPolarity = MakeList(panel, {"Opaque", "Transparent"});
    spnPreshift = new QSpinBox(panel);
    spnPreshift->setRange(1, 8);
    spnPreshift->setToolTip("Copies of each cell shifted right by 0 to N-1 pixels, each N-1 pixels wider");
    chkCommentArt = new QCheckBox("&6 Rows drawn in comments", panel);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{chkMask, chkMaskColour, chkCommentArt})
        button->setAccessibleName(SpokenName(button->text()));
    cboPlanes = MakeList(panel, {"None (black and white)", "Four greys", "Game Boy 2bpp (four greys)", "Black and red",
                                 "Black and yellow"});
    cboFrames = MakeList(panel, {"The first frame", "Every frame", "One frame", "Frames from ... to"});
    cboFrames->setToolTip("An animated GIF's or APNG's frames (or several PBM/PGM/PPM pictures) as cells");
    spnFrameFirst = new QSpinBox(panel);
    spnFrameLast = new QSpinBox(panel);
    for (QSpinBox* spin : {spnFrameFirst, spnFrameLast}) spin->setRange(0, kMaxFrameIndex);
    spnFrameFirst->setAccessibleName("First frame");
    spnFrameLast->setAccessibleName("Last frame");
    // Seventeen fields come before this, so row goes from 17 to 18 and the mask box starts grid
    // row 9 at the left.
    if (row % 2) ++row;  // the new stages start on a row of their own
    form->addWidget(chkMask, row / 2, 0, 1, 2);
    ++row;
    // Columns 3 and 4 are written out because row is odd here, after the mask box on an even one.
    // A field added between the two would break that.
    form->addWidget(chkMaskColour, row / 2, 3);
    form->addWidget(txtMaskColour, row / 2, 4);
    txtMaskColour->setMaximumWidth(90);
    ++row;
    add("&3 Mask goes:", cboMaskInterleave);
    add("&4 A 1 mask bit is:", cboMaskPolarity);
    add("&5 Shifted copies:", spnPreshift);
    form->addWidget(chkCommentArt, row / 2, (row % 2) * 3, 1, 2);
    ++row;
    add("&7 Planes:", cboPlanes);
    {
        auto* frames = new QHBoxLayout;
        frames->addWidget(cboFrames);
        frames->addWidget(spnFrameFirst);
        frames->addWidget(new QLabel("to", panel));
        frames->addWidget(spnFrameLast);
        form->addWidget(Buddy("&8 Frames:", cboFrames, panel), row / 2, (row % 2) * 3);
        form->addLayout(frames, row / 2, (row % 2) * 3 + 1);
        ++row;
    }
    form->setColumnMinimumWidth(2, 12);

    // Connected last, because filling the lists and setting the ranges above already changes
    // values, and ReadCustom reads controls from the whole panel.
    for (QComboBox* list : {cboDither, cboFit, cboPacking, cboBitOrder, cboRotate, cboFlip, cboFormat, cboLineEnd,
                            cboMaskInterleave, cboMaskPolarity, cboPlanes, cboFrames})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { ReadCustom(); });
    // Spin boxes and text fields report on Enter or on losing the focus, so a half-typed number or
    // name is not applied. Lists and check boxes take effect at once.
    for (QSpinBox* spin : {spnThreshold, spnCellWidth, spnCellHeight, spnAlign, spnPreshift, spnFrameFirst, spnFrameLast})
        connect(spin, &QSpinBox::editingFinished, this, [this] { ReadCustom(); });
    for (QCheckBox* check : {chkCentre, chkBackground, chkCells, chkSizeHeader, chkMask, chkMaskColour, chkCommentArt})
        connect(check, &QCheckBox::toggled, this, [this] { ReadCustom(); });
    for (QLineEdit* edit : {txtLabel, txtEquate, txtCAttribute, txtMaskColour, txtBackground})
        connect(edit, &QLineEdit::editingFinished, this, [this] { ReadCustom(); });
    return panel;
}

// The counterpart of ReadCustom: each value is turned back into the state of its control. Refresh
// calls it with refreshing_ set, which keeps the signals it causes from coming back as edits. A
// text field that has the focus keeps its text, so that typing is not overwritten.
void frmTarget::ShowCustom(const TargetChoice& choice) {
    const LayoutOptions& l = choice.layout;
    cboDither->setCurrentIndex(static_cast<int>(choice.bits.dither));
    spnThreshold->setValue(choice.bits.threshold);
    spnThreshold->setEnabled(choice.bits.dither != Dither::Bayer4);  // its matrix sets every pixel's threshold
    cboFit->setCurrentIndex(static_cast<int>(choice.fit.mode));
    chkCentre->setChecked(choice.fit.centre);
    // A negative background means none. The field then keeps its last colour, greyed, and ticking
    // the box takes it up again.
    chkBackground->setChecked(choice.fit.background >= 0);
    if (!txtBackground->hasFocus() && choice.fit.background >= 0)
        txtBackground->setText(ToQString(MaskColourText(choice.fit.background)));
    txtBackground->setEnabled(choice.fit.background >= 0);
    cboPacking->setCurrentIndex(static_cast<int>(l.byteOrder));
    cboBitOrder->setCurrentIndex(l.bitOrder == BitOrder::LsbFirst);
    cboRotate->setCurrentIndex(static_cast<int>(l.rotation));
    cboFlip->setCurrentIndex(static_cast<int>(l.flip));
    chkCells->setChecked(l.Cells());
    // Without cells both sizes are 0, which the spin boxes cannot hold (they start at 1), so their
    // last numbers stay and return when cells are ticked again.
    if (l.Cells()) {
        spnCellWidth->setValue(l.cellWidth);
        spnCellHeight->setValue(l.cellHeight);
    }
    spnCellWidth->setEnabled(l.Cells());
    spnCellHeight->setEnabled(l.Cells());
    spnAlign->setValue(l.align);
    chkSizeHeader->setChecked(l.sizeHeader);
    if (!txtLabel->hasFocus()) txtLabel->setText(ToQString(choice.label));
    if (!txtEquate->hasFocus()) txtEquate->setText(ToQString(l.equate));
    cboFormat->setCurrentIndex(l.format == TextFormat::C ? 1 : l.format == TextFormat::Xbm ? 2 : 0);
    if (!txtCAttribute->hasFocus()) txtCAttribute->setText(ToQString(l.cAttribute));
    cboLineEnd->setCurrentIndex(l.lineEnd == LineEnd::Lf);
    const bool xbm = l.format == TextFormat::Xbm;
    // These controls are closed for XBM and opened for the other formats. This must come before
    // ShowAllowed, which can close a check box further but does not reopen one that is closed
    // here.
    for (QWidget* w : std::initializer_list<QWidget*>{cboPacking, cboBitOrder, chkCells, spnAlign, chkSizeHeader})
        w->setEnabled(!xbm);
    txtCAttribute->setEnabled(l.format == TextFormat::C);
    chkMask->setChecked(l.mask);
    // Opened anew on each pass, because offerCheck keeps a closed box closed: without this, a box
    // refused once would stay grey after the choice had changed.
    chkMask->setEnabled(true);  // the converter's rules close what they refuse (ShowAllowed)
    chkCommentArt->setEnabled(true);
    chkMaskColour->setChecked(choice.maskKey >= 0);
    if (!txtMaskColour->hasFocus() && choice.maskKey >= 0) txtMaskColour->setText(ToQString(MaskColourText(choice.maskKey)));
    cboMaskInterleave->setCurrentIndex(static_cast<int>(l.maskInterleave));
    cboMaskPolarity->setCurrentIndex(l.maskOneTransparent ? 1 : 0);
    for (QWidget* w : std::initializer_list<QWidget*>{chkMaskColour, cboMaskInterleave, cboMaskPolarity})
        w->setEnabled(l.mask);
    txtMaskColour->setEnabled(l.mask && choice.maskKey >= 0);
    spnPreshift->setValue(l.preshift);
    chkCommentArt->setChecked(l.commentArt);
    cboPlanes->setCurrentIndex(static_cast<int>(choice.planes));
    // Works the list entry out from the range: no frames gives 0, a last frame of -1 gives 1
    // (every frame), 2 to 2 gives 2 (one frame) and 2 to 5 gives 3.
    const int framesMode = !choice.frames ? 0 : choice.frameLast < 0 ? 1 : choice.frameLast == choice.frameFirst ? 2 : 3;
    cboFrames->setCurrentIndex(framesMode);
    spnFrameFirst->setValue(choice.frameFirst);
    // For every frame the last one is -1, which the box cannot show; it then shows the first
    // frame's number.
    spnFrameLast->setValue(std::max(choice.frameFirst, choice.frameLast));
    spnFrameFirst->setEnabled(framesMode >= 2);
    spnFrameLast->setEnabled(framesMode == 3);
    // Checking the values tries the rules once for most entries, so it is left out while the panel
    // is closed; the Customise button runs it on opening.
    if (fraCustom->isVisible()) ShowAllowed(choice);
}

void frmTarget::ShowAllowed(const TargetChoice& choice) {
    // The converter's own rules decide: a value is offered when the command line
    // it would make is one the converter takes. Where the current choice is
    // refused already (RLE from the main window, say), everything stays open.
    auto allowed = [this](TargetChoice candidate) {
        // Works on copies of the options and the choice, so trying a value changes nothing in
        // effect. The candidate's values go into the copy first, as they would if it were chosen,
        // because the rules judge both together.
        OutputOptions main = main_->ReadOptions();
        ApplyToMainWindow(candidate, main);
        return ChoiceRefusal(candidate, main).empty();
    };
    // When the present choice is refused itself, its neighbours would mostly be refused for the
    // same cause and the user could not get out; open then leaves the values selectable.
    const bool open = !allowed(choice);
    auto offer = [&](QComboBox* list, auto&& edit) {
        auto* model = qobject_cast<QStandardItemModel*>(list->model());
        // The loop does not run if the list has another kind of model than QComboBox's usual one;
        // its entries then stay as they are.
        for (int i = 0; model && i < list->count(); ++i) {
            TargetChoice candidate = choice;
            edit(candidate, i);
            // The current entry stays enabled even when refused, so that the list does not show a
            // greyed value as the chosen one.
            model->item(i)->setEnabled(open || i == list->currentIndex() || allowed(candidate));
        }
    };
    auto offerCheck = [&](QCheckBox* check, auto&& edit) {
        TargetChoice candidate = choice;
        edit(candidate, !check->isChecked());
        // Tries the opposite of the present state, since that is what a click would ask for. The
        // box's own enabled state is kept in the test, so what ShowCustom closed stays closed.
        check->setEnabled(check->isEnabled() && (open || allowed(candidate)));
    };
    // The same mapping from index to format as in ReadCustom; the two and the entries of the list
    // must change together.
    offer(cboFormat, [](TargetChoice& c, int i) {
        c.layout.format = i == 1 ? TextFormat::C : i == 2 ? TextFormat::Xbm : TextFormat::Listing;
    });
    offer(cboDither, [](TargetChoice& c, int i) { c.bits.dither = static_cast<Dither>(i); });
    offer(cboMaskInterleave, [](TargetChoice& c, int i) { c.layout.maskInterleave = static_cast<MaskInterleave>(i); });
    offer(cboPlanes, [](TargetChoice& c, int i) { c.planes = static_cast<PlaneMode>(i); });
    offer(cboFrames, [](TargetChoice& c, int i) {
        // Gives each entry the range it would stand for. From 2 to 5, entry 1 becomes 0 to -1,
        // entry 2 becomes 2 to 2 and entry 3 stays 2 to 5. From every frame (0 to -1), entry 3
        // becomes 0 to 0.
        c.frames = i > 0;
        if (i == 1) c.frameFirst = 0;
        c.frameLast = i == 1 ? -1 : std::max(c.frameFirst, c.frameLast);
        if (i == 2) c.frameLast = c.frameFirst;
    });
    offerCheck(chkMask, [](TargetChoice& c, bool on) { c.layout.mask = on; });
    offerCheck(chkCommentArt, [](TargetChoice& c, bool on) { c.layout.commentArt = on; });
    offerCheck(chkCells, [](TargetChoice& c, bool on) {
        // Cells that are off have no size to try, so 8 x 8 stands in for the check; ticking the
        // box takes the sizes in the spin boxes instead.
        c.layout.cellWidth = on ? 8 : 0;
        c.layout.cellHeight = on ? 8 : 0;
    });
    offerCheck(chkSizeHeader, [](TargetChoice& c, bool on) { c.layout.sizeHeader = on; });
    TargetChoice shifted = choice;
    // 2 is the smallest number that makes shifted copies, so it decides whether the box opens.
    // With more than one copy in effect it stays open in any case, so that the number can be
    // lowered.
    shifted.layout.preshift = 2;
    spnPreshift->setEnabled(choice.layout.preshift > 1 || open || allowed(shifted));
}

// Builds a choice from the panel, starting from the one in effect so that fields without a control
// here are carried over. Text that does not pass its test is not taken, and the earlier value
// stays. A real change goes to Customise; otherwise Refresh puts the values in effect back on
// show.
void frmTarget::ReadCustom() {
    if (refreshing_) return;
    TargetChoice choice = main_->Target();
    LayoutOptions& l = choice.layout;
    choice.bits.dither = static_cast<Dither>(cboDither->currentIndex());
    // The Bayer matrix brings its own thresholds, so the number left in the disabled box is
    // replaced by the rule's default instead of travelling along in the choice.
    choice.bits.threshold = choice.bits.dither == Dither::Bayer4 ? PictureBitsRule{}.threshold : spnThreshold->value();
    choice.fit.mode = static_cast<FitMode>(cboFit->currentIndex());
    choice.fit.centre = chkCentre->isChecked();
    // Unticked gives -1, for no background. Ticked, a readable colour is taken; an unreadable one
    // keeps the colour in effect, or gives black if there was none. The mask's key colour below
    // works the same way.
    if (!chkBackground->isChecked()) choice.fit.background = -1;
    else if (const auto colour = ReadMaskColour(txtBackground->text().toStdString())) choice.fit.background = *colour;
    else if (choice.fit.background < 0) choice.fit.background = 0x000000;  // asked for: black until another is typed
    l.byteOrder = static_cast<ByteOrder>(cboPacking->currentIndex());
    l.bitOrder = cboBitOrder->currentIndex() == 1 ? BitOrder::LsbFirst : BitOrder::MsbFirst;
    l.rotation = static_cast<Rotation>(cboRotate->currentIndex());
    l.flip = static_cast<Flip>(cboFlip->currentIndex());
    // A size of 0 x 0 means no cells, so the numbers in the boxes count only while the check box
    // is ticked.
    l.cellWidth = chkCells->isChecked() ? spnCellWidth->value() : 0;
    l.cellHeight = chkCells->isChecked() ? spnCellHeight->value() : 0;
    l.align = spnAlign->value();
    l.sizeHeader = chkSizeHeader->isChecked();
    const std::string equate = txtEquate->text().toStdString();
    if (IsEquateFormat(equate)) l.equate = equate;
    l.format = cboFormat->currentIndex() == 1 ? TextFormat::C : cboFormat->currentIndex() == 2 ? TextFormat::Xbm : TextFormat::Listing;
    // Which names are taken depends on the format's reader.
    const std::string label = txtLabel->text().toStdString();
    // l.format has to be set before this test, as a label usable in one format may be refused in
    // another.
    if (IsUsableLabel(label, l.format)) choice.label = label;
    if (const std::string attribute = txtCAttribute->text().toStdString(); IsUsableCAttribute(attribute))
        l.cAttribute = attribute;
    // C asked for: the attribute the target's library needs (PROGMEM where it reads program memory), unless one is typed.
    if (l.format == TextFormat::C && main_->Target().layout.format != TextFormat::C && l.cAttribute.empty())
        l.cAttribute = Targets()[static_cast<size_t>(choice.target)].cAttribute;
    l.lineEnd = cboLineEnd->currentIndex() == 1 ? LineEnd::Lf : LineEnd::CrLf;
    l.mask = chkMask->isChecked();
    if (!chkMaskColour->isChecked()) choice.maskKey = -1;
    else if (const auto key = ReadMaskColour(txtMaskColour->text().toStdString())) choice.maskKey = *key;
    else if (choice.maskKey < 0) choice.maskKey = 0xFF00FF;  // a key is asked for: the usual one until another is typed
    l.maskInterleave = static_cast<MaskInterleave>(cboMaskInterleave->currentIndex());
    l.maskOneTransparent = cboMaskPolarity->currentIndex() == 1;
    l.preshift = spnPreshift->value();
    l.commentArt = chkCommentArt->isChecked();
    choice.planes = static_cast<PlaneMode>(cboPlanes->currentIndex());
    const int framesMode = cboFrames->currentIndex();
    choice.frames = framesMode > 0;
    // First and last mean something only from entry 2 on; every frame is 0 to -1. A last frame
    // before the first is raised to it: 5 to 3 becomes 5 to 5, which ShowCustom then shows as one
    // frame.
    choice.frameFirst = framesMode >= 2 ? spnFrameFirst->value() : 0;
    choice.frameLast = framesMode == 1 || framesMode == 0 ? -1
                       : framesMode == 2 ? choice.frameFirst : std::max(choice.frameFirst, spnFrameLast->value());
    if (choice == main_->Target()) {
        Refresh();  // an edit that changes nothing (or was refused) shows the values in effect again
        return;
    }
    Customise(choice);
}

// The way an edit takes effect: the choice becomes a custom one, the main window's present options
// get the values the choice shares with them, and SetTarget receives both. Passing the options
// unadjusted would leave two differing values for the same setting.
void frmTarget::Customise(const TargetChoice& edited) {
    TargetChoice choice = MakeCustom(edited);
    choice.userPreset.clear();  // edited, it is the preset no more
    OutputOptions main = main_->ReadOptions();
    ApplyToMainWindow(choice, main);
    main_->SetTarget(choice, main);
}

// The main window's options a target may set, as "Invert: Yes".
QStringList frmTarget::MainWindowOptions() const {
    // The order of the lists is fixed, because SayMainWindowChanges compares two results position
    // by position.
    QStringList options;
    for (QComboBox* list : {main_->cboInvert, main_->cboBGColor, main_->cboByteOrder, main_->cboRle, main_->cboRadix,
                            main_->cboTxtFormat})
    {
        // Named by its label, as a screen reader names it.
        const auto labels = QAccessible::queryAccessibleInterface(list)->relations(QAccessible::Label);
        // Takes the text of the label tied to the list, or the list's object name when there is
        // none. The colon is removed, so an entry reads like "Invert Yes".
        const QString name = labels.isEmpty() ? list->objectName() : labels.first().first->text(QAccessible::Name);
        options << QString(name).remove(':') + " " + list->currentText();
    }
    return options;
}

// Puts the options that differ into the description of the settings label and announces it.
// "Invert No" before and "Invert Yes" after give "Settings; the main window now has Invert Yes".
void frmTarget::SayMainWindowChanges(const QStringList& before) {
    const QStringList after = MainWindowOptions();
    QStringList changed;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (i < before.size() && before[i] != after[i]) changed << after[i];
    // With no change the plain description is put back, so that an earlier change is not read out
    // again later.
    lblSettings->setAccessibleDescription(changed.isEmpty() ? QString("Settings")
                                                            : "Settings; the main window now has " + changed.join(", "));
    if (changed.isEmpty()) return;
    ShowStatus(lblSettings, lblSettings->text(), true, true);
}

void frmTarget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window opens on the chosen row: say it, as when the list takes the focus.
    if (!AccessibilityListening()) return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lstTargets);
    const QModelIndex current = lstTargets->currentIndex();
    if (!list || !list->tableInterface() || !current.isValid()) return;
    // The entries all sit at the top level, so the row of the current index is also the row in the
    // accessible table. The interface wants the cell's child index, which counts differently from
    // rows.
    if (QAccessibleInterface* cell = list->tableInterface()->cellAt(current.row(), 0))
        AnnounceFocusedItem(lstTargets, list->indexOfChild(cell));
}

// Takes out the preset rows with their heading and adds them again from what is stored. The
// current row may vanish with them, so the callers go on to Refresh or SetTarget instead of
// relying on the selection.
void frmTarget::ListUserPresets() {
    // Removing the current row makes the list move to another one, which would choose that target.
    // The old value is restored at the end rather than false, so a caller that had set the flag
    // keeps it.
    const bool was = refreshing_;
    refreshing_ = true;
    // Runs backwards because taking row i out moves the later rows up by one. takeTopLevelItem
    // gives up ownership, hence the delete.
    for (int i = lstTargets->topLevelItemCount() - 1; i >= 0; --i)
        if (lstTargets->topLevelItem(i)->data(0, kUserPresetRole).isValid() ||
            lstTargets->topLevelItem(i)->data(0, kUserPresetHeadingRole).isValid())
            delete lstTargets->takeTopLevelItem(i);
    const std::vector<std::string> names = UserPresets();
    if (!names.empty()) {
        auto* header = new QTreeWidgetItem(lstTargets, {"My presets"});
        header->setFlags(Qt::NoItemFlags);
        header->setForeground(0, lstTargets->palette().windowText());
        header->setData(0, Qt::AccessibleDescriptionRole, QString("group heading"));
        // The heading has a mark of its own so that the removal above finds it; the headings of
        // the built-in groups lack it and stay.
        header->setData(0, kUserPresetHeadingRole, true);
        QFont bold = header->font(0);
        bold.setBold(true);
        header->setFont(0, bold);
    }
    for (const std::string& name : names) {
        const std::optional<TargetChoice> preset = LoadUserPreset(name);
        const QString words = preset ? ToQString(ChoiceTitle(*preset)) : QString("cannot be read");
        auto* item = new QTreeWidgetItem(lstTargets, {ToQString(name), words});
        item->setData(0, kUserPresetRole, ToQString(name));
        item->setToolTip(0, "bitloom-convert --preset " + ToQString(name));
        // A preset that cannot be read is still listed, so that its name is seen, but it cannot be
        // selected.
        if (!preset) item->setFlags(Qt::NoItemFlags);
    }
    refreshing_ = was;
}

// Stores the settings in effect, lists the presets again and then loads the new one back, so that
// what is in effect is what was stored. If storing fails, the list and the choice stay as they
// were and the reason is returned.
QString frmTarget::SavePreset(const std::string& name) {
    TargetChoice choice = MakeCustom(main_->Target());
    if (QString error = SaveUserPreset(name, choice); !error.isEmpty()) return error;
    ListUserPresets();
    return ChooseUserPreset(name);
}

QString frmTarget::ChooseUserPreset(const std::string& name) {
    const std::optional<TargetChoice> choice = LoadUserPreset(name);
    // Returns before anything is set, so an unreadable preset leaves the choice and the main
    // window's options as they are.
    if (!choice) return "The preset " + ToQString(name) + " cannot be read.";
    OutputOptions main = main_->ReadOptions();
    ApplyToMainWindow(*choice, main);
    main_->SetTarget(*choice, main);
    return {};
}

// Renames the stored preset first; if that fails, nothing else is touched.
QString frmTarget::RenamePreset(const std::string& from, const std::string& to) {
    if (QString error = RenameUserPreset(from, to); !error.isEmpty()) return error;
    ListUserPresets();
    if (main_->Target().userPreset == from) {
        TargetChoice choice = main_->Target();
        // The choice in effect must take the new name, or Refresh would look for a row under the
        // old one and find none to select.
        choice.userPreset = to;
        main_->SetTarget(choice, main_->ReadOptions());
    } else {
        // Another preset was renamed: the choice stays, but the list was rebuilt and the current
        // row has to be selected again.
        Refresh();
    }
    return {};
}

QString frmTarget::DeletePreset(const std::string& name) {
    if (QString error = DeleteUserPreset(name); !error.isEmpty()) return error;
    ListUserPresets();
    if (main_->Target().userPreset == name) {
        // Its settings stay in effect, no longer under its name.
        TargetChoice choice = main_->Target();
        // With the name cleared, Refresh selects the row of the built-in target that the settings
        // are based on.
        choice.userPreset.clear();
        main_->SetTarget(choice, main_->ReadOptions());
    } else {
        Refresh();
    }
    return {};
}

// Takes an index into Targets(), from a row's stored value or a thumbnail's number; it must be a
// valid one. The choice in effect is passed along too, so the new one can be made with regard to
// it.
void frmTarget::Choose(int index) {
    OutputOptions main = main_->ReadOptions();
    const TargetChoice choice = ChooseTarget(index, main, &main_->Target());
    // A target written as C text (LVGL's) needs a notation C reads and no directive before its rows.
    if (choice.layout.format != TextFormat::Listing) ApplyToMainWindow(choice, main);
    main_->SetTarget(choice, main);
}

void frmTarget::PasteData() {
    const auto pasted = ReadPastedData(QGuiApplication::clipboard()->text().toStdString());
    if (!pasted) {
        // Nothing of an earlier paste stays on show under this message: the thumbnails show the current bytes again.
        showingPasted_ = false;
        pasted_.clear();
        ShowThumbnails();
        // Comes after ShowThumbnails, which writes its own text into this label: the message is
        // put before that text, and in the other order it would be lost.
        ShowStatus(lblShowing, "Not pasted: " + ToQString(pasted.error().message) + ". " + lblShowing->text(), true, true);
        return;
    }
    const PastedShowing shown = ShowPasted(*pasted);
    showingPasted_ = false;  // the size fields set below draw once, with the bytes
    pasted_ = pasted->bytes;
    // A width of 0 means the pasted text gave no size; the numbers already in the fields are then
    // used. The fields hold 1 to 999, and a number outside is brought into that range.
    if (shown.width > 0) {
        spnDataWidth->setValue(shown.width);
        spnDataHeight->setValue(shown.height);
    }
    // Set before ShowThumbnails, which then reads pasted_ and leaves the label's text alone.
    showingPasted_ = true;
    ShowStatus(lblShowing, ToQString(shown.text), false, true);
    ShowThumbnails();
}

// frameStarts has one entry more than there are frames, so more than two entries means at least
// two frames. In that case the result is the single frame that ShowThumbnails has put into
// frameBytes_, which must therefore be filled first.
const ByteString& frmTarget::BytesShown() const {
    const TargetGeneration& generation = main_->LastGeneration();
    return generation.frameStarts.size() > 2 ? frameBytes_ : generation.bytes;
}

void frmTarget::ShowThumbnails() {
    const TargetChoice& choice = main_->Target();
    const ResolvedOptions resolved = ResolveOptions(main_->ReadOptions());
    const TargetGeneration& generation = main_->LastGeneration();
    // size() - 2 is the index of the last frame: three frames have four starts, so the frame
    // number is limited to 2 and a number left from a longer animation cannot reach past the end.
    if (generation.frameStarts.size() > 2) {
        // One frame at a time, read as a sprite of its own: the size header, then that frame's cells.
        // (and its mask's own cells, which follow every frame's cells).
        frameBytes_ = FrameBytes(generation, std::min(static_cast<size_t>(spnFrame->value()), generation.frameStarts.size() - 2));
    }
    // Points at a member or at the main window's generation, not at a local string, because the
    // thumbnails read the bytes later, when they are painted.
    const ByteString* data = showingPasted_ ? &pasted_ : &BytesShown();
    int width = showingPasted_ ? spnDataWidth->value() : resolved.size.width;
    int height = showingPasted_ ? spnDataHeight->value() : resolved.size.height;
    const bool turned = choice.layout.rotation == Rotation::Quarter || choice.layout.rotation == Rotation::ThreeQuarters;
    // A quarter turn exchanges the sides of what was written: a 16 x 8 sprite is stored as 8 x 16.
    // Pasted data is read with the size typed in the fields, so it is not turned.
    if (!showingPasted_ && turned) std::swap(width, height);
    if (!showingPasted_)
        ShowStatus(lblShowing, main_->LastGeneration().error.empty()
                                   ? QString("Showing: the current bytes, %1 x %2").arg(width).arg(height)
                                   : QString("Showing: no bytes, as the chosen layout refuses this picture"));
    for (TargetThumbnail* thumb : thumbnails) {
        // A copy, since the byte order may be changed below for this showing and the shared table
        // must keep its own.
        TargetEntry entry = Targets()[thumb->Target()];
        // The window's own layout reads in the byte order the window writes.
        if (!entry.namesByteOrder && choice.layout.byteOrder == ByteOrder::Vertical) entry.layout.byteOrder = ByteOrder::Vertical;
        thumb->Show(data, width, height, entry);
        // While a custom layout is in effect no target is marked, even though the choice still
        // names the one it came from.
        thumb->setChecked(!choice.custom && thumb->Target() == choice.target);
    }
    // A custom layout has a thumbnail of its own, read through everything the choice writes.
    thumbCustom->setVisible(choice.custom);
    if (choice.custom) {
        const TargetEntry entry = ChosenEntry(choice);
        thumbCustom->setToolTip(ToQString(entry.name + "\n" + SettingsInWords(choice, main_->ReadOptions())));
        thumbCustom->Show(data, width, height, entry);
    }
    if (cboZoom->currentIndex() > 0) KeepThumbnailsWhole();  // zoomed boxes follow the size
}

// Writes the whole state of the main window's choice into the controls and changes nothing in that
// choice. refreshing_ stays set until the last line, so an early return added in between would
// leave the handlers dead.
void frmTarget::Refresh() {
    refreshing_ = true;
    const TargetChoice& choice = main_->Target();
    const OutputOptions main = main_->ReadOptions();
    const ResolvedOptions resolved = ResolveOptions(main);
    for (QTreeWidgetItemIterator it(lstTargets); *it; ++it) {
        const QVariant index = (*it)->data(0, Qt::UserRole), preset = (*it)->data(0, kUserPresetRole);
        // With a preset in effect the row is found by its name, otherwise by the target's index;
        // the preset's underlying target must not be selected in its place.
        if (choice.userPreset.empty() ? index.isValid() && index.toInt() == choice.target
                                      : preset.isValid() && preset.toString().toStdString() == choice.userPreset) {
            lstTargets->setCurrentItem(*it);
            break;
        }
    }
    ShowStatus(lblChoice, (choice.userPreset.empty() ? QString() : ToQString(choice.userPreset) + ": ") +
                              ToQString(ChoiceTitle(choice)));
    cmdRenamePreset->setEnabled(!choice.userPreset.empty());
    cmdDeletePreset->setEnabled(!choice.userPreset.empty());
    ShowStatus(lblSettings, ToQString(SettingsInWords(choice, main)));
    ShowStatus(lblError, ToQString(main_->LastGeneration().error), true);
    lblError->setVisible(!main_->LastGeneration().error.empty());
    const std::string call = DrawingCall(choice, resolved);
    drawCall_ = ToQString(call);
    // A call of several statements stands on one line here, its lines marked; the copy has them on lines of their own.
    txtDrawCall->setText(QString(drawCall_).remove('\t').replace('\n', QString::fromUtf8("  \u21b5  ")));
    txtDrawCall->setEnabled(!call.empty());
    // The hint appears only when the target has a drawing call that this layout or size rules out.
    // A target without any call leaves the field blank.
    txtDrawCall->setPlaceholderText(call.empty() && !Targets()[choice.target].drawCall.empty()
                                        ? "None: its library does not read this layout at this size"
                                        : "");
    cmdCopyDrawCall->setEnabled(!call.empty());
    txtCommandLine->setText(ToQString(ChoiceCommandLine(choice, main)));
    // A long command would otherwise show its end; the cursor at 0 brings its start into view.
    txtCommandLine->setCursorPosition(0);
    ShowCustom(choice);
    // Goes before ShowThumbnails, because it limits the frame number to the frames now written,
    // and the thumbnails read that number.
    ShowFrames();
    ShowThumbnails();
    // A hidden font window is skipped; ShowFontWindow refreshes it when it is opened again.
    if (font_ && font_->isVisible()) font_->Refresh();
    refreshing_ = false;
}

void frmTarget::ShowFrames() {
    const TargetChoice& choice = main_->Target();
    // One less than the number of starts, or 0 when there are fewer than two: four starts are
    // three frames. One frame counts as a still picture below, with nothing to step through or
    // play.
    const size_t written = main_->LastGeneration().frameStarts.size() > 1 ? main_->LastGeneration().frameStarts.size() - 1 : 0;
    const size_t inPicture = main_->Frames().size();
    spnFrame->setMaximum(written > 1 ? static_cast<int>(written) - 1 : 0);
    spnFrame->setEnabled(written > 1);
    cmdPlay->setEnabled(written > 1);
    // Unchecking runs the toggled handler, which stops the timer and sets the button's text back.
    if (written <= 1 && cmdPlay->isChecked()) cmdPlay->setChecked(false);
    // Frames are counted from 0. With the first frame at 2, written frame 1 is the picture's frame
    // 3.
    if (written > 1)
        lblFrames->setText(QString("%1 frames written: frame %2 is the picture's frame %3")
                               .arg(written).arg(spnFrame->value()).arg(choice.frameFirst + spnFrame->value()));
    else if (inPicture > 1)
        lblFrames->setText(QString("The picture has %1 frames; 8 Frames under Customise writes them").arg(inPicture));
    else
        lblFrames->setText("A still picture: one frame");
}

// The delay in milliseconds of the picture's frame on show, found by adding the first written
// frame to the number shown. The list may be shorter than the frames, and a missing delay counts
// as 0. Values up to 10 become 100: delays of 50, 0 and 200 play as 50, 100 and 200. The timer so
// never gets 0, which would fire without pause.
int frmTarget::PlayDelay() const {
    const std::vector<int>& delays = main_->FrameDelays();
    const size_t index = static_cast<size_t>(std::max(0, main_->Target().frameFirst + spnFrame->value()));
    const int delay = index < delays.size() ? delays[index] : 0;
    return delay <= 10 ? 100 : delay;
}

void frmTarget::ShowFontWindow() {
    // Made on first use and kept, as a child of this window, which destroys it. An existing one is
    // refreshed because it may have been hidden while the choice changed.
    if (!font_) font_ = new frmFont(main_, this);
    else font_->Refresh();
    font_->show();
    font_->raise();
    font_->activateWindow();
}

}  // namespace bitloom
