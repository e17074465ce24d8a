#include "installed_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace bitloom {

std::vector<InstalledFont> ListInstalledFonts() {
    std::vector<InstalledFont> fonts;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr);
    FcFontSet* set = pattern && fields ? FcFontList(nullptr, pattern, fields) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *family = nullptr, *style = nullptr, *file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
        if (FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) == FcResultMatch)
            name += ", " + QString::fromUtf8(reinterpret_cast<const char*>(style));
        fonts.push_back({name, QString::fromUtf8(reinterpret_cast<const char*>(file))});
    }
    if (set) FcFontSetDestroy(set);
    if (fields) FcObjectSetDestroy(fields);
    if (pattern) FcPatternDestroy(pattern);
    std::sort(fonts.begin(), fonts.end(), [](const InstalledFont& a, const InstalledFont& b) {
        return a.name == b.name ? a.path < b.path : a.name.localeAwareCompare(b.name) < 0;
    });
    return fonts;
}

}  // namespace bitloom
