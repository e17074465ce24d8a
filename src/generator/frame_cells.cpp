/*
 * Joins encoded frames into one sprite by appending their cells and mask cells in frame order.
 * JoinFrames passes each frame to AppendFrame, which takes the shape from the first alone.
 */
#include "frame_cells.h"

#include <utility>

namespace bitloom {

// Pass first only for the opening frame: it overwrites size, header and planes but does not clear
// cells already joined.
void AppendFrame(EncodedSprite& joined, EncodedSprite frame, bool first) {
    if (first) {
        joined.width = frame.width;
        joined.height = frame.height;
        joined.header = std::move(frame.header);
        joined.planes = frame.planes;
    }
    for (const CellBytes cell : frame.cells) joined.cells.Add(ByteString(cell.begin(), cell.end()));
    for (const CellBytes cell : frame.maskCells) joined.maskCells.Add(ByteString(cell.begin(), cell.end()));
    joined.cellCount = static_cast<int>(joined.cells.size());
}

EncodedSprite JoinFrames(std::vector<EncodedSprite> frames) {
    EncodedSprite joined;
    if (frames.empty()) return joined;
    // Counted before the loop, which empties the frames as it goes.
    size_t cells = 0;
    for (const EncodedSprite& frame : frames) cells += frame.cells.size();
    joined.cells.Reserve(cells);
    for (size_t k = 0; k < frames.size(); ++k) {
        AppendFrame(joined, std::move(frames[k]), k == 0);
        frames[k] = EncodedSprite();  // held once, not twice, while they are joined
    }
    return joined;
}

}  // namespace bitloom
