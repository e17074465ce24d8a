#include "frame_cells.h"

#include <utility>

namespace bitloom {

EncodedSprite JoinFrames(std::vector<EncodedSprite> frames) {
    EncodedSprite joined;
    if (frames.empty()) return joined;
    joined.width = frames.front().width;
    joined.height = frames.front().height;
    joined.header = frames.front().header;
    joined.planes = frames.front().planes;
    size_t cells = 0;
    for (const EncodedSprite& frame : frames) cells += frame.cells.size();
    joined.cells.Reserve(cells);
    for (EncodedSprite& frame : frames) {
        for (const CellBytes cell : frame.cells) joined.cells.Add(ByteString(cell.begin(), cell.end()));
        for (const CellBytes cell : frame.maskCells) joined.maskCells.Add(ByteString(cell.begin(), cell.end()));
        frame = EncodedSprite();  // held once, not twice, while they are joined
    }
    joined.cellCount = static_cast<int>(joined.cells.size());
    return joined;
}

}  // namespace bitloom
