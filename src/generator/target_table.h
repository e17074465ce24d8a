#pragma once
// The table of targets: every display, console and library layout by name,
// with its group, legend, the options it names and its drawing call. A
// preset is one row; the converter's --target and the Target window both
// read it from here. Standard library only.
#include <string>
#include <vector>

#include "layout_options.h"
#include "planes.h"

namespace bitloom {

// One target: a layout the libraries of some display or console read. A
// preset is one row: the converter's --target takes its layout, planes,
// inversion and padding from it, and its text.
struct TargetEntry {
    std::string key;      // the name it is remembered by; the converter's --target value where preset is true
    int preset = 0;       // 0: no --target; else its place among the --target values (as --help lists them)
    std::string name;     // as its users speak of it
    std::string group;
    std::string legend;   // one line
    LayoutOptions layout; // byte order, bit order, cells, alignment, size header
    bool namesByteOrder = true;  // false: the main window's byte order stands
    int invert = -1;      // the main window's "Invert:" index it names, -1 none
    int padding = -1;     // the main window's "Padding:" index it names, -1 none
    bool oneIsWhite = false;     // its panels draw a 1 bit light
    std::string drawCall; // $n name, $w width, $h height, $p padded width, $c cells, $b bytes, $r bytes a row,
                          // $g "true" where the data is in program memory; lines end in \n
    PlaneMode planes = PlaneMode::None;  // the colours as two 1-bit planes
    // As --target: what it serves (--help), and the text its consumer needs
    // where none is given: a listing's row prefix (expanded) and equate
    // format, a C array's attribute (its include follows from it).
    std::string serves{};
    std::string listingPrefix{};
    std::string listingEquate{};
    std::string cAttribute{};
    bool rowsBottomUp = false;  // its code draws the last row stored at the top (the layout stores them upside down)
};

// Every target in list order; the first is the window's own layout.
const std::vector<TargetEntry>& Targets();
int TargetIndex(const std::string& key);  // -1 when no target has it

}  // namespace bitloom
