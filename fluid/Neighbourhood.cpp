/*
 * Collects the slot runs around one cell by asking the hash's cell order for each row in turn, so
 * the result describes the latest build only.
 */
#include "fluid/Neighbourhood.h"

#include <algorithm>

void findNeighbourhood(const SpaceHash& hash, CellCoord c, Neighbourhood& n) {
    n.rows = 0;
    n.candidates = 0;
    // x is clamped, not skipped, because it bounds a run: at c.x = 0 the row covers cells 0 to 1.
    const std::int32_t x0 = std::max(c.x - 1, 0);
    const std::int32_t x1 = std::min(c.x + 1, hash.side - 1);
    for (std::int32_t z = c.z - 1; z <= c.z + 1; ++z) {
        if (z < 0 || z >= hash.side)
            continue;
        for (std::int32_t y = c.y - 1; y <= c.y + 1; ++y) {
            if (y < 0 || y >= hash.side)
                continue;
            // x varies fastest in cellIndex, so the row's last cell is first + (x1 - x0),
            // inclusive.
            const std::int32_t first = hash.cellIndex({x0, y, z});
            std::uint32_t b, e;
            hash.order.rowRun(first, first + (x1 - x0), b, e);
            if (b == e)
                continue;
            n.begin[n.rows] = b;
            n.end[n.rows] = e;
            n.candidates += e - b;
            ++n.rows;
        }
    }
}
