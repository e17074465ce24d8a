#pragma once
// What the text around the data must be for its consumers: names that every
// supported assembler and C compiler accepts, and what each preset's
// consumer needs when the user gives no text options (row prefix, equates,
// C attribute and include). The converter and the window both ask here.
#include <string>
#include <string_view>

#include "layout_options.h"

namespace bitloom {

// Why a name cannot stand as a label or C identifier ("a C keyword", "a Z80
// register", ...), or "" when ca65, nasm, GNU as (Z80), sdas, gcc, avr-gcc
// and sdcc all take it. Register names count whatever their case.
std::string ReservedNameReason(std::string_view name);
// Who reads the names of a text: every assembler and C compiler (listings,
// and any text whose reader is not known), a C compiler (C headers and the C
// font formats), an X BitMap reader (names only as NAME_width, NAME_height,
// NAME_bits), Python (MicroPython text and font modules), or no one
// (binary data, PSF2).
enum class NameReader { Every, C, Xbm, Python, None };
// Why NAME cannot stand in a text that reader reads, ending with the reader
// ("a C keyword ...; a C compiler refuses it"), or "" when it can. The name
// must be an identifier (IsIdentifier) already.
std::string NameRefusal(std::string_view name, NameReader reader);
// The reader of a text format's names (pictures and glyph tables).
NameReader ReaderOf(TextFormat format);
// The name made acceptable: a reserved word gets "_" after it; a name that C
// reserves by its start (_ and a capital, or __) gets "sprite" before it.
std::string MangleName(std::string_view name);

// The text options a preset implies for a format; an empty field implies nothing.
struct PresetText {
    std::string rowPrefix;   // expanded (TABs, not <t>)
    std::string equate;
    std::string cAttribute;
    std::string cInclude;    // included before the arrays, e.g. avr/pgmspace.h
};
PresetText PresetTextDefaults(std::string_view preset, TextFormat format);
// The header that a C attribute's macros come from (PROGMEM: avr/pgmspace.h), or "".
std::string_view IncludeForAttribute(std::string_view attribute);

// The MicroPython framebuf constant that reads this layout (MONO_HLSB,
// MONO_HMSB, MONO_VLSB), or "" when framebuf reads no such layout.
std::string_view FramebufFormat(const LayoutOptions& layout);

}  // namespace bitloom
