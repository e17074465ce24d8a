#pragma once
// The option controls of the main window as one generation reads them:
// selected indices (-1 for none) and texts. Defaults are the start-up state.
#include <string>

namespace bitloom {

struct OutputOptions {
    std::string widthText = "1";   // txtClip(0)
    std::string heightText = "1";  // txtClip(1)
    int invert = 0;                // cboInvert: 0 copies unchanged, else inverted
    int padding = 0;               // cboBGColor: 0 white, else black
    int byteOrder = 0;             // cboByteOrder: 0 horizontal, else vertical
    int rle = 0;                   // cboRle: 1 compresses, anything else not
    int radix = 0;                 // cboRadix
    int notation = 0;              // cboTxtFormat
    std::string rowPrefix = "<t>.db<t>";  // cboRowPrefix's edit text
    std::string wrapText = "12";          // txtWrapPt
};

}  // namespace bitloom
