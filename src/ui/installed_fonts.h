#pragma once
// The fonts installed on the system that a font file can be read from, by
// family and style, as fontconfig lists them.
#include <QString>
#include <vector>

namespace bitloom {

struct InstalledFont {
    QString name;  // "DejaVu Sans Mono, Book"
    QString path;  // its file
};

// Sorted by name; scalable fonts and bitmap fonts alike; empty when fontconfig lists none.
std::vector<InstalledFont> ListInstalledFonts();

}  // namespace bitloom
