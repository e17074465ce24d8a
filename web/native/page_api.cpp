// The page's entry points into the conversion library, called from the
// worker: the tables the page draws its controls from, the rules between the
// main window's options and the chosen target, and one conversion through
// the converter's own run (so the page's listing is the converter's text).
// Requests come as records "key\x1Fvalue\x1E"; answers are JSON.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "choice_options.h"
#include "command_words.h"
#include "decoder.h"
#include "image_file.h"
#include "option_names.h"
#include "option_rules.h"
#include "option_table.h"
#include "pasted_data.h"
#include "picture_import.h"
#include "picture_run.h"
#include "pixel_png.h"
#include "sprite_size.h"
#include "numeric_reading.h"
#include "target_choice.h"
#include "web_decoders.h"

using namespace bitloom;

namespace {

std::string Json(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string Json(const std::vector<std::string>& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + Json(list[i]);
    return out + "]";
}

std::string Json(const std::map<std::string, std::string>& map) {
    std::string out = "{";
    for (const auto& [key, value] : map) out += (out.size() > 1 ? "," : "") + Json(key) + ":" + Json(value);
    return out + "}";
}

// The answer stays alive until the next call.
const char* Answer(std::string text) {
    static std::string held;
    held = std::move(text);
    return held.c_str();
}

using Records = std::map<std::string, std::string>;

Records ReadRecords(const char* request) {
    Records records;
    std::string_view rest(request ? request : "");
    while (!rest.empty()) {
        const size_t end = rest.find('\x1E');
        const std::string_view record = rest.substr(0, end);
        const size_t split = record.find('\x1F');
        if (split != std::string_view::npos) records[std::string(record.substr(0, split))] = std::string(record.substr(split + 1));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return records;
}

int Index(const Records& r, const char* key, int fallback) {
    const auto at = r.find(key);
    if (at == r.end()) return fallback;
    return WholeIn(at->second, -1, 1000).value_or(fallback);
}

// The page's state: the main window's controls ("main.*") and the target
// choice as it is remembered ("choice.*", the converter's words).
struct PageState {
    OutputOptions main;
    TargetChoice choice;
};

PageState ReadState(const Records& r) {
    PageState s;
    auto text = [&](const char* key, std::string& field) {
        if (const auto at = r.find(key); at != r.end()) field = at->second;
    };
    text("main.width", s.main.widthText);
    text("main.height", s.main.heightText);
    s.main.invert = Index(r, "main.invert", 0);
    s.main.padding = Index(r, "main.padding", 0);
    s.main.byteOrder = Index(r, "main.byteOrder", 0);
    s.main.rle = Index(r, "main.rle", 0);
    s.main.radix = Index(r, "main.radix", 0);
    s.main.notation = Index(r, "main.notation", 0);
    text("main.rowPrefix", s.main.rowPrefix);
    text("main.wrap", s.main.wrapText);
    StoredChoice stored;
    for (const auto& [key, value] : r)
        if (key.rfind("choice.", 0) == 0) stored[key.substr(7)] = value;
    s.choice = RestoreChoice(stored);
    return s;
}

std::string StateJson(const PageState& s) {
    const OutputOptions& m = s.main;
    std::map<std::string, std::string> main{
        {"width", m.widthText},   {"height", m.heightText},           {"invert", std::to_string(m.invert)},
        {"padding", std::to_string(m.padding)}, {"byteOrder", std::to_string(m.byteOrder)},
        {"rle", std::to_string(m.rle)}, {"radix", std::to_string(m.radix)}, {"notation", std::to_string(m.notation)},
        {"rowPrefix", m.rowPrefix}, {"wrap", m.wrapText}};
    const ResolvedOptions resolved = ResolveOptions(m);
    std::string out = "{\"main\":" + Json(main) + ",\"choice\":" + Json(StoreChoice(s.choice));
    out += ",\"custom\":" + std::string(s.choice.custom ? "true" : "false");
    out += ",\"target\":" + std::to_string(s.choice.target);
    out += ",\"notations\":" + Json(NotationList(m.radix));
    out += ",\"title\":" + Json(ChoiceTitle(s.choice));
    out += ",\"words\":" + Json(SettingsInWords(s.choice, m));
    out += ",\"drawCall\":" + Json(DrawingCall(s.choice, EffectiveTarget(s.choice, resolved)));
    out += ",\"refusal\":" + Json(ChoiceRefusal(s.choice, m));
    return out + "}";
}

// The picture held by the page, as the converter reads it: the file's bytes,
// or the browser's pixels written as a PNG our reader takes.
class HeldInput : public PictureInput {
public:
    explicit HeldInput(std::string_view bytes) : bytes_(bytes) {}
    std::string_view View() const override { return bytes_; }
    Result<Done> Release() override { return Done{}; }
    void Passed(size_t) override {}

private:
    std::string_view bytes_;
};

// The bytes the thumbnails read: the last conversion's (none when it
// failed), at the sprite's size as its layout turns it; and pasted data.
struct ShownBytes {
    ByteString bytes;
    int width = 0, height = 0;
    bool refused = false;
};
ShownBytes current, pasted;

std::string ConvertJson(const Records& r, std::string_view bytes) {
    current = ShownBytes{};
    const PageState s = ReadState(r);
    const auto name = r.find("name");
    const std::string path = name == r.end() || name->second.empty() ? "pasted.png" : name->second;
    OptionState state = ChoiceOptions(s.choice, s.main, path);
    std::string out = "{\"command\":" + Json(CommandLineText(state));
    if (std::string refused = FinishOptions(state); !refused.empty())
        return out + ",\"error\":" + Json(refused) + ",\"usage\":true}";
    const ConvertOptions& options = state.options;
    PictureRun run(options);
    run.KeepBytes();
    HeldInput input(bytes);
    Result<std::string> text = run.Convert(path, input);
    current.refused = !text;
    if (text) {
        const SpriteSize size = ResolveOptions(s.main).size;
        const Rotation turn = s.choice.layout.rotation;
        const bool turned = turn == Rotation::Quarter || turn == Rotation::ThreeQuarters;
        current.bytes = run.Bytes();
        current.width = turned ? size.height : size.width;
        current.height = turned ? size.width : size.height;
    }
    if (!text) {
        const std::string& message = text.error().message;
        if (message.find(kBrowserDecodes) != std::string::npos) return out + ",\"browser\":true}";
        return out + ",\"error\":" + Json(message) + "}";
    }
    std::string listing = run.Head() + *text + run.Tail();
    out += ",\"notes\":" + Json(run.Notes());
    return out + ",\"listing\":" + Json(listing) + "}";
}

// One thumbnail as the Target window draws it fitted into its box (device
// pixels): no more samples than the box holds, whole multiples when smaller.
std::string Thumbnail(int index, const TargetEntry& entry, const ShownBytes& shown, int boxWidth, int boxHeight,
                      std::string& shades) {
    const int width = shown.width, height = shown.height;
    std::string out = "{\"target\":" + std::to_string(index);
    if (shown.bytes.empty() || width <= 0 || height <= 0) return out + ",\"note\":\"no bytes\"}";
    if (!ReadsAtSize(width, height, entry))
        return out + ",\"note\":" +
               Json("cells of " + std::to_string(entry.layout.cellWidth) + " x " + std::to_string(entry.layout.cellHeight) +
                    " do not divide " + std::to_string(width) + " x " + std::to_string(height)) + "}";
    const double fit = std::min(double(boxWidth) / width, double(boxHeight) / height);
    const int outWidth = std::max(1, fit >= 1 ? width : int(width * fit));
    const int outHeight = std::max(1, fit >= 1 ? height : int(height * fit));
    const size_t at = shades.size();
    if (entry.planes == PlaneMode::None && !entry.layout.mask) {
        const BitImage bits = ReadUnderLayout(shown.bytes, width, height, entry, outWidth, outHeight);
        for (int y = 0; y < outHeight; ++y)
            for (int x = 0; x < outWidth; ++x)
                shades += static_cast<char>(bits.At(x, y) ? Shade::Black : Shade::White);
    } else {
        const std::vector<Shade> read = ReadShadesUnderLayout(shown.bytes, width, height, entry, outWidth, outHeight);
        for (const Shade shade : read) shades += static_cast<char>(shade);
    }
    const int scale = std::max(1, std::min(boxWidth / outWidth, boxHeight / outHeight));
    const bool smaller = outWidth < width || outHeight < height;
    return out + ",\"width\":" + std::to_string(outWidth) + ",\"height\":" + std::to_string(outHeight) +
           ",\"scale\":" + std::to_string(scale) + ",\"at\":" + std::to_string(at) + ",\"note\":" +
           Json(smaller ? "reduced" : std::to_string(scale) + ":1") + "}";
}

}  // namespace

extern "C" {

// The lists and defaults of the main window, the targets, and the custom
// settings with their words.
EMSCRIPTEN_KEEPALIVE const char* bitloom_tables() {
    std::string out = "{\"lists\":{";
    out += "\"invert\":" + Json(InvertList()) + ",\"padding\":" + Json(PaddingList());
    out += ",\"byteOrder\":" + Json(ByteOrderList()) + ",\"rle\":" + Json(RleList());
    out += ",\"radix\":" + Json(RadixList()) + ",\"rowPrefix\":" + Json(RowPrefixList());
    out += "},\"targets\":[";
    const auto& targets = Targets();
    for (size_t i = 0; i < targets.size(); ++i) {
        const TargetEntry& t = targets[i];
        out += std::string(i ? "," : "") + "{\"key\":" + Json(t.key) + ",\"name\":" + Json(t.name) + ",\"group\":" +
               Json(t.group) + ",\"legend\":" + Json(t.legend) + ",\"preset\":" + std::to_string(t.preset) + "}";
    }
    out += "],\"words\":{\"byteOrder\":" + Json(ByteOrderWords()) + ",\"bitOrder\":" + Json(BitOrderWords());
    out += ",\"rotate\":" + Json(RotationWords()) + ",\"flip\":" + Json(FlipWords());
    out += ",\"dither\":" + Json(DitherWords()) + ",\"lineEnd\":" + Json(LineEndWords());
    out += ",\"planes\":" + Json(PlaneWords()) + ",\"maskInterleave\":" + Json(MaskInterleaveWords());
    out += ",\"format\":[\"listing\",\"c\",\"xbm\"],\"sizeHeader\":[\"false\",\"true\"],\"mask\":[\"false\",\"true\"]";
    out += ",\"maskPolarity\":[\"opaque\",\"transparent\"],\"commentArt\":[\"false\",\"true\"]}";
    out += ",\"state\":" + StateJson(PageState{}) + "}";
    return Answer(std::move(out));
}

// The state after one change: "target" (choice.target picked anew, by the
// index in "index"), "custom" (the choice made custom), "layout" (a custom
// setting changed), "main" (a main window option changed; "field" names
// it: the size and wrap fields are rewritten as the window rewrites them,
// the radix refills the notations).
EMSCRIPTEN_KEEPALIVE const char* bitloom_update(const char* request) {
    const Records r = ReadRecords(request);
    PageState s = ReadState(r);
    const std::string event = r.count("event") ? r.at("event") : "";
    const std::string field = r.count("field") ? r.at("field") : "";
    if (event == "target") {
        const int index = std::clamp(Index(r, "index", 0), 0, static_cast<int>(Targets().size()) - 1);
        const TargetChoice previous = s.choice;
        s.choice = ChooseTarget(index, s.main, &previous);
    } else if (event == "custom") {
        s.choice = MakeCustom(s.choice);
    } else if (event == "layout") {
        ApplyToMainWindow(s.choice, s.main);
    } else if (event == "main") {
        if (field == "width" || field == "height") {
            const SpriteSize size = FixClipsTexts(s.main.widthText, s.main.heightText);
            s.main.widthText = size.widthText;
            s.main.heightText = size.heightText;
        } else if (field == "wrap") {
            s.main.wrapText = WrapFieldText(s.main.wrapText);
        } else if (field == "radix") {
            const int old = Index(r, "oldNotation", s.main.notation);
            s.main.notation = RefillNotation(old, s.main.radix).index;
        }
        FollowMainWindow(s.choice, s.main);
    }
    return Answer(StateJson(s));
}

// A picture's size as the main window takes it on a paste (its top-left
// part of at most 240 x 128), or why it cannot be read; "browser" when its
// pixels must come from the browser's decoder.
EMSCRIPTEN_KEEPALIVE const char* bitloom_picture_size(const uint8_t* bytes, size_t size) {
    const std::string_view view(reinterpret_cast<const char*>(bytes), size);
    if (size > kMaxInputBytes) return Answer("{\"error\":" + Json("the file is larger than the input limit") + "}");
    Decoded decoded = DecodePicture(view, ReadArea{kImportMaxWidth, kImportMaxHeight});
    if (!decoded) {
        const std::string& reason = decoded.error().message;
        if (reason.find(kBrowserDecodes) != std::string::npos) return Answer("{\"browser\":true}");
        return Answer("{\"error\":" + Json(reason) + "}");
    }
    const PixelSurface& picture = *decoded;
    return Answer("{\"width\":" + std::to_string(std::min(picture.Width(), kImportMaxWidth)) + ",\"height\":" +
                  std::to_string(std::min(picture.Height(), kImportMaxHeight)) + "}");
}

// One conversion of the file's bytes with the page's state ("name": the
// file's name, as the command line gives it).
EMSCRIPTEN_KEEPALIVE const char* bitloom_convert(const char* request, const uint8_t* bytes, size_t size) {
    return Answer(ConvertJson(ReadRecords(request), std::string_view(reinterpret_cast<const char*>(bytes), size)));
}

// The browser's pixels (RGBA, not premultiplied, width x height) for a
// picture our decoders leave to it: checked against the limits every
// picture keeps, then read as the converter reads a PNG of them.
EMSCRIPTEN_KEEPALIVE const char* bitloom_pixels_to_png(const uint8_t* rgba, int width, int height, int fullWidth,
                                                        int fullHeight) {
    static std::string png;
    if (const std::string bad = CheckDimensions(fullWidth, fullHeight); !bad.empty()) {
        png.clear();
        return Answer("{\"error\":" + Json(bad) + "}");
    }
    png = RgbaAsStoredPng(rgba, width, height);
    return Answer("{\"pointer\":" + std::to_string(reinterpret_cast<uintptr_t>(png.data())) + ",\"size\":" +
                  std::to_string(png.size()) + "}");
}

// Every target's thumbnail of the bytes shown (the last conversion's, or
// pasted data's at "dataWidth" x "dataHeight" where "pasted" is 1), read as
// that target's library draws them, and the custom layout's where the
// choice is custom; "boxWidth" x "boxHeight" is a thumbnail's box in device
// pixels. The shades (one byte a pixel, Shade's values) lie at "pointer".
EMSCRIPTEN_KEEPALIVE const char* bitloom_thumbnails(const char* request) {
    const Records r = ReadRecords(request);
    const PageState s = ReadState(r);
    const bool showPasted = Index(r, "pasted", 0) == 1;
    ShownBytes shown = showPasted ? pasted : current;
    if (showPasted) {
        shown.width = std::clamp(Index(r, "dataWidth", 8), 1, 999);
        shown.height = std::clamp(Index(r, "dataHeight", 8), 1, 999);
    }
    const int boxWidth = std::clamp(Index(r, "boxWidth", 128), 16, 1000);
    const int boxHeight = std::clamp(Index(r, "boxHeight", 72), 16, 1000);
    static std::string shades;
    shades.clear();
    std::string out = "{\"showing\":";
    if (showPasted)
        out += "null";
    else if (!shown.refused && shown.bytes.empty())
        out += Json("Showing: no bytes yet");
    else
        out += Json(shown.refused ? "Showing: no bytes, as the chosen layout refuses this picture"
                                  : "Showing: the current bytes, " + std::to_string(shown.width) + " x " +
                                        std::to_string(shown.height));
    out += ",\"thumbs\":[";
    const auto& targets = Targets();
    for (size_t i = 0; i < targets.size(); ++i) {
        TargetEntry entry = targets[i];
        // The window's own layout reads in the byte order the window writes.
        if (!entry.namesByteOrder && s.choice.layout.byteOrder == ByteOrder::Vertical)
            entry.layout.byteOrder = ByteOrder::Vertical;
        out += (i ? "," : "") + Thumbnail(static_cast<int>(i), entry, shown, boxWidth, boxHeight, shades);
    }
    if (s.choice.custom) {
        const TargetEntry entry = ChosenEntry(s.choice);
        out += "," + Thumbnail(-1, entry, shown, boxWidth, boxHeight, shades);
        out.insert(out.size() - 1, ",\"name\":" + Json(entry.name) + ",\"words\":" + Json(SettingsInWords(s.choice, s.main)));
    }
    out += "],\"pointer\":" + std::to_string(reinterpret_cast<uintptr_t>(shades.data()));
    return Answer(out + ",\"size\":" + std::to_string(shades.size()) + "}");
}

// Sprite data pasted as text, read as the Target window reads it: the line
// that says what is shown and the size the data states (0 x 0: none), or
// why it cannot be read.
EMSCRIPTEN_KEEPALIVE const char* bitloom_paste_data(const char* text) {
    const Result<PastedData> read = ReadPastedData(text ? text : "");
    if (!read) {
        pasted = ShownBytes{};
        return Answer("{\"error\":" + Json(read.error().message) + "}");
    }
    const PastedShowing shown = ShowPasted(*read);
    pasted = ShownBytes{read->bytes, shown.width, shown.height, false};
    return Answer("{\"showing\":" + Json(shown.text) + ",\"width\":" + std::to_string(shown.width) +
                  ",\"height\":" + std::to_string(shown.height) + "}");
}

}  // extern "C"
