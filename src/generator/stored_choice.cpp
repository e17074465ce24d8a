// The Target window's choice as remembered between runs, and back.
#include "target_choice.h"

#include "numeric_reading.h"
#include "option_names.h"
#include "preset_text.h"

namespace bitloom {

StoredChoice StoreChoice(const TargetChoice& choice) {
    StoredChoice stored{{"target", Targets()[choice.target].key}, {"custom", choice.custom ? "true" : "false"}};
    if (!choice.custom) return stored;
    const LayoutOptions& l = choice.layout;
    stored["byteOrder"] = ByteOrderWords()[static_cast<size_t>(l.byteOrder)];
    stored["bitOrder"] = BitOrderWords()[static_cast<size_t>(l.bitOrder)];
    stored["rotate"] = RotationWords()[static_cast<size_t>(l.rotation)];
    stored["flip"] = FlipWords()[static_cast<size_t>(l.flip)];
    stored["cell"] = l.Cells() ? std::to_string(l.cellWidth) + "x" + std::to_string(l.cellHeight) : "none";
    stored["align"] = std::to_string(l.align);
    stored["sizeHeader"] = l.sizeHeader ? "true" : "false";
    stored["label"] = choice.label;
    stored["equate"] = l.equate;
    stored["format"] = l.format == TextFormat::C ? "c" : l.format == TextFormat::Xbm ? "xbm" : "listing";
    stored["cAttribute"] = l.cAttribute;
    stored["cImage"] = CImageWords()[static_cast<size_t>(l.cImage)];
    stored["lineEnd"] = LineEndWords()[static_cast<size_t>(l.lineEnd)];
    stored["threshold"] = std::to_string(choice.bits.threshold);
    stored["dither"] = DitherWords()[static_cast<size_t>(choice.bits.dither)];
    stored["fit"] = FitWords()[static_cast<size_t>(choice.fit.mode)];
    stored["centre"] = choice.fit.centre ? "true" : "false";
    stored["background"] = choice.fit.background < 0 ? "none" : MaskColourText(choice.fit.background);
    stored["planes"] = PlaneWords()[static_cast<size_t>(choice.planes)];
    stored["mask"] = l.mask ? "true" : "false";
    stored["maskColour"] = choice.maskKey < 0 ? "none" : MaskColourText(choice.maskKey);
    stored["maskInterleave"] = MaskInterleaveWords()[static_cast<size_t>(l.maskInterleave)];
    stored["maskPolarity"] = l.maskOneTransparent ? "transparent" : "opaque";
    stored["preshift"] = std::to_string(l.preshift);
    stored["commentArt"] = l.commentArt ? "true" : "false";
    stored["frames"] = choice.frames ? FramesText(choice) : "none";
    if (!choice.userPreset.empty()) stored["userPreset"] = choice.userPreset;
    return stored;
}

TargetChoice RestoreChoice(const StoredChoice& stored) {
    auto value = [&stored](const char* name) -> const std::string* {
        const auto at = stored.find(name);
        return at == stored.end() ? nullptr : &at->second;
    };
    // One of words, by its index; or nothing.
    auto word = [&value](const char* name, const std::vector<std::string>& words) -> std::optional<int> {
        const std::string* text = value(name);
        for (size_t i = 0; text && i < words.size(); ++i)
            if (*text == words[i]) return static_cast<int>(i);
        return std::nullopt;
    };
    auto flag = [&word](const char* name) { return word(name, {"false", "true"}); };
    TargetChoice choice;
    const std::string* key = value("target");
    const int index = key ? TargetIndex(*key) : -1;
    if (index < 0) return choice;
    choice.target = index;
    choice.layout = Targets()[index].layout;
    choice.planes = Targets()[index].planes;
    if (flag("custom").value_or(0) == 0) return choice;
    choice.custom = true;
    LayoutOptions& l = choice.layout;
    if (auto v = word("byteOrder", ByteOrderWords())) l.byteOrder = static_cast<ByteOrder>(*v);
    if (auto v = word("bitOrder", BitOrderWords())) l.bitOrder = static_cast<BitOrder>(*v);
    if (auto v = word("rotate", RotationWords())) l.rotation = static_cast<Rotation>(*v);
    if (auto v = word("flip", FlipWords())) l.flip = static_cast<Flip>(*v);
    if (const std::string* cell = value("cell")) {
        const size_t x = cell->find('x');
        const auto w = x == std::string::npos ? std::nullopt : WholeIn(cell->substr(0, x), 1, 999);
        const auto h = x == std::string::npos ? std::nullopt : WholeIn(cell->substr(x + 1), 1, 999);
        if (*cell == "none") l.cellWidth = l.cellHeight = 0;
        else if (w && h) l.cellWidth = *w, l.cellHeight = *h;
    }
    if (const std::string* align = value("align"))
        if (auto v = WholeIn(*align, 1, 4096)) l.align = *v;
    if (auto v = flag("sizeHeader")) l.sizeHeader = *v == 1;
    if (const std::string* equate = value("equate"); equate && IsEquateFormat(*equate)) l.equate = *equate;
    if (auto v = word("format", {"listing", "c", "xbm"})) l.format = *v == 1 ? TextFormat::C : *v == 2 ? TextFormat::Xbm : TextFormat::Listing;
    // The label is read after the format: which names are taken depends on its reader.
    if (const std::string* label = value("label"); label && IsUsableLabel(*label, l.format)) choice.label = *label;
    if (const std::string* attribute = value("cAttribute"); attribute && IsUsableCAttribute(*attribute))
        l.cAttribute = *attribute;
    if (auto v = word("cImage", CImageWords())) l.cImage = static_cast<CImage>(*v);
    if (auto v = word("lineEnd", LineEndWords())) l.lineEnd = static_cast<LineEnd>(*v);
    if (const std::string* threshold = value("threshold"))
        if (auto v = WholeIn(*threshold, 1, 765)) choice.bits.threshold = *v;
    if (auto v = word("dither", DitherWords())) choice.bits.dither = static_cast<Dither>(*v);
    // Bayer's matrix sets every pixel's threshold: no other is in effect with it.
    if (choice.bits.dither == Dither::Bayer4) choice.bits.threshold = PictureBitsRule{}.threshold;
    if (auto v = word("fit", FitWords())) choice.fit.mode = static_cast<FitMode>(*v);
    if (auto v = flag("centre")) choice.fit.centre = *v == 1;
    if (const std::string* background = value("background"))
        if (auto v = ReadMaskColour(*background)) choice.fit.background = *v;
    if (auto v = word("planes", PlaneWords())) choice.planes = static_cast<PlaneMode>(*v);
    if (auto v = flag("mask")) l.mask = *v == 1;
    if (const std::string* key = value("maskColour"))
        if (auto v = ReadMaskColour(*key)) choice.maskKey = *v;
    if (auto v = word("maskInterleave", MaskInterleaveWords())) l.maskInterleave = static_cast<MaskInterleave>(*v);
    if (auto v = word("maskPolarity", {"opaque", "transparent"})) l.maskOneTransparent = *v == 1;
    if (const std::string* preshift = value("preshift"))
        if (auto v = WholeIn(*preshift, 1, 8)) l.preshift = *v;
    if (auto v = flag("commentArt")) l.commentArt = *v == 1;
    if (const std::string* name = value("userPreset"); name && !name->empty() && name->size() <= 40 &&
                                                       name->find_first_of("/\\\n") == std::string::npos)
        choice.userPreset = *name;
    if (const std::string* frames = value("frames")) {
        TargetChoice read = choice;
        if (*frames != "none" && ReadFramesText(*frames, read)) choice = read;
    }
    return choice;
}

}  // namespace bitloom
