// The 27 cells around a particle's cell, as the force passes walk them: layer by layer (z), row
// by row (y), cell by cell (x). In the hash's cell order a row of three cells is one contiguous
// run of slots, so a neighbourhood is at most nine runs.
#pragma once

#include <cstdint>

#include "fluid/SpaceHash.h"

// The runs of slots holding the 27 cells around a cell: one run per row of three cells, rows in
// walk order, rows outside the grid and empty rows left out.
struct Neighbourhood {
    std::uint32_t begin[9];
    std::uint32_t end[9];
    int rows = 0;
    std::uint32_t candidates = 0;  // slots in all runs together
};

void findNeighbourhood(const SpaceHash& hash, CellCoord c, Neighbourhood& n);

inline bool sameCell(CellCoord a, CellCoord b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
