#include "limited_line_edit.h"

#include <QValidator>

namespace bitloom {
namespace {

// Judges a proposed edit against the length the field had before it (the
// field's own text already holds the edit while it is judged): past the limit
// an edit may only shorten the text.
class TypedLengthValidator : public QValidator {
public:
    TypedLengthValidator(LimitedLineEdit* edit, int limit) : QValidator(edit), edit_(edit), limit_(limit) {}
    State validate(QString& input, int&) const override {
        return input.size() <= limit_ || input.size() <= edit_->AcceptedLength() ? Acceptable : Invalid;
    }

private:
    LimitedLineEdit* edit_;
    int limit_;
};

}  // namespace

LimitedLineEdit::LimitedLineEdit(int typedLimit, QWidget* parent)
    : QLineEdit(parent) {
    setValidator(new TypedLengthValidator(this, typedLimit));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { acceptedLength_ = text.size(); });
}

}  // namespace bitloom
