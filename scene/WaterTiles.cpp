/*
 * Clears one flag per tile, then lets each sphere's extent set the flags of the tiles it reaches
 * once widened by the margin. The walk over the spheres never lowers a flag, so they may come in
 * any order. If the walk reports failure, whatever it marked is replaced by a full grid.
 */
#include "scene/WaterTiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/WaterBounds.h"

void markWaterTiles(const SceneVertex* vertices, std::uint32_t n, const gfx::Matrix& worldViewProj,
                    const gfx::Matrix& projection, float radiusOfSprite, unsigned margin,
                    const TileGrid& grid, std::uint8_t* covered) {
    const unsigned columns = grid.columns(), rows = grid.rows();
    std::memset(covered, 0, std::size_t(columns) * rows);
    const float w = float(grid.width), h = float(grid.height), pad = float(margin);
    const float tile = float(grid.tileSize);
    const bool inFront = forEachSphereExtent(
        vertices, n, worldViewProj, projection, radiusOfSprite, [&](const SphereExtent& e) {
            // The sphere's pixels, y down, widened and kept within the target, as tile numbers.
            const float x0 = std::max(std::floor((e.left * 0.5f + 0.5f) * w) - pad, 0.0f);
            const float x1 = std::min(std::ceil((e.right * 0.5f + 0.5f) * w) + pad, w);
            const float y0 = std::max(std::floor((0.5f - e.top * 0.5f) * h) - pad, 0.0f);
            const float y1 = std::min(std::ceil((0.5f - e.bottom * 0.5f) * h) + pad, h);
            // An extent wholly off the target ends here, as does a NaN bound, which the negated
            // tests catch before the unsigned conversions.
            if (!(x1 > x0) || !(y1 > y0))
                return;
            // Ends are exclusive: with 16-pixel tiles, x0 = 20 and x1 = 33 give columns 1 and 2.
            const unsigned c0 = unsigned(x0 / tile), c1 = unsigned(std::ceil(x1 / tile));
            const unsigned r0 = unsigned(y0 / tile), r1 = unsigned(std::ceil(y1 / tile));
            for (unsigned r = r0; r < std::min(r1, rows); ++r)
                std::memset(covered + std::size_t(r) * columns + c0, 1, std::min(c1, columns) - c0);
        });
    if (!inFront)
        std::memset(covered, 1, std::size_t(columns) * rows);
}
