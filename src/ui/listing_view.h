#pragma once
#include <QPlainTextEdit>
#include <string>

namespace bitloom {

// The read-only listing box. It shows the listing and keeps its exact text,
// CR LF line ends included, which is what a copy puts on the clipboard.
class ListingView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ListingView(QWidget* parent = nullptr);
    void SetListing(std::string listing);
    const std::string& Listing() const { return listing_; }

private:
    std::string listing_;
};

}  // namespace bitloom
