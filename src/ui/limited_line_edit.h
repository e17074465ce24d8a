#pragma once
#include <QLineEdit>

namespace bitloom {

// A single-line field that limits what the user can type (not what code
// writes): a rewritten value such as "-0.5" may be longer than the limit, and
// the user may still shorten it.
class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LimitedLineEdit(int typedLimit, QWidget* parent = nullptr);
    // The length of the text before the edit being judged.
    qsizetype AcceptedLength() const { return acceptedLength_; }

private:
    qsizetype acceptedLength_ = 0;
};

}  // namespace bitloom
