// Which squares of the screen the water may cover, finer than its rectangle: the water's
// passes after the spheres run over runs of those squares alone, since a software rasteriser shades
// every pixel a pass covers, those it discards too, and a pool seen from above leaves the
// corners of the rectangle around it empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gfx/GraphicsApi.h"
#include "scene/SceneVertex.h"

// A width x height target cut into squares of tileSize pixels (the last row and column cut
// short): columns x rows flags, row by row from the top.
struct TileGrid {
    unsigned width, height, tileSize;
    unsigned columns() const { return (width + tileSize - 1) / tileSize; }
    unsigned rows() const { return (height + tileSize - 1) / tileSize; }
};

// Sets covered[] to 1 for every tile that the square of a sphere of vertices[0..n) reaches,
// widened by margin pixels (the same squares as waterScreenRect's), and to 0 for the others.
// A sphere reaching behind the eye covers every tile.
void markWaterTiles(const SceneVertex* vertices, std::uint32_t n, const gfx::Matrix& worldViewProj,
                    const gfx::Matrix& projection, float radiusOfSprite, unsigned margin,
                    const TileGrid& grid, std::uint8_t* covered);

// Calls draw(rect) for each run of covered tiles along a row, as a rectangle of pixels cut to
// within; runs that fall outside it are left out. A row whose one run spans the same columns as
// the run above it extends that run downwards, so that water filling its rectangle is one draw.
template <class Draw>
void forEachCoveredRun(const TileGrid& grid, const std::uint8_t* covered,
                       const gfx::ScreenRect& within, Draw&& draw) {
    const unsigned columns = grid.columns(), rows = grid.rows(), size = grid.tileSize;
    gfx::ScreenRect pending{0, 0, 0, 0};
    const auto flush = [&] {
        if (pending.right > pending.left && pending.bottom > pending.top)
            draw(pending);
        pending = gfx::ScreenRect{0, 0, 0, 0};
    };
    for (unsigned row = 0; row < rows; ++row) {
        const unsigned top = std::max(row * size, within.top);
        const unsigned bottom = std::min(row * size + size, within.bottom);
        if (bottom <= top)
            continue;
        const std::uint8_t* flags = covered + std::size_t(row) * columns;
        // The runs of this row, cut to within: the first kept aside until the row is known to
        // hold one run only.
        gfx::ScreenRect first{0, 0, 0, 0};
        int runs = 0;
        for (unsigned c = 0; c < columns;) {
            if (!flags[c]) {
                ++c;
                continue;
            }
            const unsigned begin = c;
            while (c < columns && flags[c])
                ++c;
            const gfx::ScreenRect run{std::max(begin * size, within.left), top,
                                      std::min(c * size, within.right), bottom};
            if (run.right <= run.left)
                continue;
            if (++runs == 1) {
                first = run;
                continue;
            }
            if (runs == 2) {
                flush();
                draw(first);
            }
            draw(run);
        }
        if (runs != 1) {
            if (runs == 0)
                flush();
            continue;
        }
        if (first.left == pending.left && first.right == pending.right && top == pending.bottom) {
            pending.bottom = bottom;
        } else {
            flush();
            pending = first;
        }
    }
    flush();
}
