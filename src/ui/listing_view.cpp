#include "listing_view.h"

namespace bitloom {

ListingView::ListingView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
}

void ListingView::SetListing(std::string listing) {
    listing_ = std::move(listing);
    // The box shows lines; the exact text with its CR LF ends is kept for the
    // copy. One pass turns ASCII into the shown text, CRs and the last line end
    // left out; a row prefix with other characters goes through UTF-8 decoding.
    size_t length = listing_.size();
    if (length >= 2 && listing_.compare(length - 2, 2, "\r\n") == 0) length -= 2;
    QString shown(static_cast<qsizetype>(length), Qt::Uninitialized);
    QChar* out = shown.data();
    bool ascii = true;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(listing_[i]);
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        if (c != '\r') *out++ = QChar(c);
    }
    if (ascii) {
        shown.truncate(out - shown.data());
    } else {
        shown = QString::fromUtf8(listing_.data(), static_cast<qsizetype>(length));
        shown.remove(QChar('\r'));
    }
    setPlainText(shown);
}

}  // namespace bitloom
