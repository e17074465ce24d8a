/*
 * Selects from position 0 through the text's length; null does nothing.
 */
#include "select_all_text.h"

namespace bitloom {

void SelectAllText(QLineEdit* ctlField) {
    if (!ctlField) return;
    ctlField->setSelection(0, static_cast<int>(ctlField->text().size()));
}

}  // namespace bitloom
