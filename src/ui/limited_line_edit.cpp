#include "limited_line_edit.h"

#include <QValidator>

namespace bitloom {
namespace {

// Judges a proposed edit against the text the field holds before it: longer
// than the limit is refused only when the edit would make the text grow.
class TypedLengthValidator : public QValidator {
public:
    TypedLengthValidator(QLineEdit* edit, int limit) : QValidator(edit), edit_(edit), limit_(limit) {}
    State validate(QString& input, int&) const override {
        return input.size() <= limit_ || input.size() <= edit_->text().size() ? Acceptable : Invalid;
    }

private:
    QLineEdit* edit_;
    int limit_;
};

}  // namespace

LimitedLineEdit::LimitedLineEdit(int typedLimit, QWidget* parent)
    : QLineEdit(parent), typedLimit_(typedLimit) {
    setValidator(new TypedLengthValidator(this, typedLimit));
}

}  // namespace bitloom
