#pragma once
#include <QLineEdit>

namespace bitloom {

// Selects the whole text of an entry field, so the first typed key replaces it.
void SelectAllText(QLineEdit* ctlField);

}  // namespace bitloom
