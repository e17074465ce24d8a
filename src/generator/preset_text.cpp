#include "preset_text.h"

#include "target_choice.h"

#include <algorithm>
#include <iterator>
#include <cctype>

namespace bitloom {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// x86 registers that come in numbered families: r8..r15 (d, w, b), xmm0, st0, cr0, mm0, k0 ...
bool NumberedX86Register(std::string_view n) {
    for (std::string_view family : {"xmm", "ymm", "zmm", "mm", "st", "cr", "dr", "tr", "k", "bnd"})
        if (n.substr(0, family.size()) == family && AllDigits(n.substr(family.size()))) return true;
    if (n.size() >= 2 && n[0] == 'r') {
        std::string_view rest = n.substr(1);
        if (!rest.empty() && (rest.back() == 'd' || rest.back() == 'w' || rest.back() == 'b')) rest.remove_suffix(1);
        if (AllDigits(rest)) return true;
    }
    return false;
}

template <size_t N>
bool In(const std::string_view (&words)[N], std::string_view name) {
    return std::find(std::begin(words), std::end(words), name) != std::end(words);
}

// The names C reserves, and with assemblers also their registers and keywords.
std::string ReservedFor(std::string_view name, bool assemblers) {
    static constexpr std::string_view kCKeywords[] = {
        "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
        "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return", "short", "signed",
        "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while",
        "alignas", "alignof", "bool", "constexpr", "false", "nullptr", "static_assert", "thread_local", "true",
        "typeof", "typeof_unqual", "asm", "fortran", "main", "NULL", "errno", "assert", "offsetof", "PROGMEM",
        "boolean", "byte", "word", "String"};
    static constexpr std::string_view kCTypes[] = {
        "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t", "intptr_t",
        "uintptr_t", "intmax_t", "uintmax_t", "size_t", "ssize_t", "ptrdiff_t", "wchar_t", "char16_t",
        "char32_t", "char8_t", "FILE", "va_list", "prog_char", "prog_uchar", "prog_uint8_t", "max_align_t",
        "off_t", "time_t", "clock_t"};
    static constexpr std::string_view k6502[] = {"a", "x", "y", "z", "f"};  // z:, f:, a: force an address size
    static constexpr std::string_view kZ80[] = {"a", "b", "c", "d", "e", "f", "h", "l", "i", "r", "af",
                                                           "bc", "de", "hl", "ix", "iy", "ixh", "ixl", "iyh"};
    static constexpr std::string_view kX86[] = {
        "al", "ah", "ax", "eax", "rax", "bl", "bh", "bx", "ebx", "rbx", "cl", "ch", "cx", "ecx", "rcx", "dl",
        "dh", "dx", "edx", "rdx", "si", "esi", "rsi", "sil", "di", "edi", "rdi", "dil", "sp", "esp", "rsp",
        "spl", "bp", "ebp", "rbp", "bpl", "ip", "eip", "rip", "cs", "ds", "es", "fs", "gs", "ss", "iyl"};
    static constexpr std::string_view kNasm[] = {
        "byte", "word", "dword", "qword", "tword", "oword", "yword", "zword", "db", "dw", "dd", "dq", "dt",
        "equ", "times", "seg", "wrt", "rel", "abs", "strict", "far", "near"};
    static constexpr std::string_view kNasmMore[] = {"short", "to", "incbin"};
    if (name.size() >= 2 && name[0] == '_' && (name[1] == '_' || std::isupper(static_cast<unsigned char>(name[1]))))
        return "reserved in C (it begins with _ and a capital, or __)";
    if (name == "bitloom_sprites") return "the name of the table of several inputs";
    if (In(kCKeywords, name)) return "a C keyword or a name the C headers take";
    if (In(kCTypes, name)) return "a C type name";
    if (!assemblers) return {};
    const std::string lower = Lower(name);
    if (In(k6502, lower)) return "a 6502 register or address-size prefix (ca65)";
    if (lower == "iyl" || In(kZ80, lower)) return "a Z80 register";
    if (In(kX86, lower) || NumberedX86Register(lower)) return "an x86 register (nasm)";
    if (In(kNasm, lower) || In(kNasmMore, lower)) return "a nasm keyword";
    return {};
}

}  // namespace

std::string ReservedNameReason(std::string_view name) { return ReservedFor(name, true); }

std::string NameRefusal(std::string_view name, NameReader reader) {
    static constexpr std::string_view kPython[] = {
        "False", "None", "True", "and", "as", "assert", "async", "await", "break", "class", "continue", "def",
        "del", "elif", "else", "except", "finally", "for", "from", "global", "if", "import", "in", "is", "lambda",
        "nonlocal", "not", "or", "pass", "raise", "return", "try", "while", "with", "yield"};
    const bool cReserved =
        name.size() >= 2 && name[0] == '_' && (name[1] == '_' || std::isupper(static_cast<unsigned char>(name[1])));
    switch (reader) {
        case NameReader::Every: {
            const std::string reason = ReservedNameReason(name);
            return reason.empty() ? reason : "is " + reason + "; an assembler or C compiler refuses it";
        }
        case NameReader::C: {
            // Registers are no C compiler's concern.
            const std::string reason = ReservedFor(name, false);
            return reason.empty() ? reason : "is " + reason + "; a C compiler refuses it";
        }
        case NameReader::Xbm:
            // The name only begins NAME_width, NAME_height and NAME_bits.
            if (cReserved) return "is reserved in C (it begins with _ and a capital, or __); a C compiler reading the X BitMap refuses it";
            return {};
        case NameReader::Python:
            if (In(kPython, name)) return "is a Python keyword; MicroPython refuses it";
            if (name == "framebuf") return "is the module the text imports, which the name would hide; MicroPython then fails";
            return {};
        case NameReader::None: return {};
    }
    return {};
}

NameReader ReaderOf(TextFormat format) {
    switch (format) {
        case TextFormat::Listing: return NameReader::Every;
        case TextFormat::C: return NameReader::C;
        case TextFormat::Xbm: return NameReader::Xbm;
        case TextFormat::MicroPython: return NameReader::Python;
        case TextFormat::Binary: return NameReader::None;
    }
    return NameReader::Every;
}

std::string MangleName(std::string_view name) {
    if (name.size() >= 2 && name[0] == '_' && (name[1] == '_' || std::isupper(static_cast<unsigned char>(name[1]))))
        return MangleName("sprite" + std::string(name));
    if (!ReservedNameReason(name).empty()) return std::string(name) + "_";
    return std::string(name);
}

PresetText PresetTextDefaults(std::string_view preset, TextFormat format) {
    PresetText text;
    const int index = TargetIndex(std::string(preset));
    if (index < 0) return text;
    const TargetEntry& entry = Targets()[static_cast<size_t>(index)];
    if (format == TextFormat::Listing) {
        text.rowPrefix = entry.listingPrefix;
        text.equate = entry.listingEquate;
    } else if (format == TextFormat::C && !entry.cAttribute.empty()) {
        text.cAttribute = entry.cAttribute;
        text.cInclude = std::string(IncludeForAttribute(text.cAttribute));
    }
    return text;
}

std::string_view IncludeForAttribute(std::string_view attribute) {
    // PROGMEM as a word of its own (not inside another name) is avr-libc's macro.
    for (size_t at = attribute.find("PROGMEM"); at != std::string_view::npos; at = attribute.find("PROGMEM", at + 1)) {
        const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        const size_t after = at + 7;
        if ((at == 0 || !wordChar(attribute[at - 1])) && (after == attribute.size() || !wordChar(attribute[after])))
            return "avr/pgmspace.h";
    }
    return {};
}

std::string_view FramebufFormat(const LayoutOptions& layout) {
    if (layout.Cells() || layout.align > 1 || layout.sizeHeader) return {};
    if (layout.byteOrder == ByteOrder::Horizontal)
        return layout.bitOrder == BitOrder::MsbFirst ? "MONO_HLSB" : "MONO_HMSB";
    if (layout.byteOrder == ByteOrder::Page && layout.bitOrder == BitOrder::LsbFirst) return "MONO_VLSB";
    return {};
}

}  // namespace bitloom
