// How many vertices a draw reads: the one rule both backends apply to a primitive type and a
// primitive count, so that what is drawn and what is recorded agree.
#pragma once

#include <cstdint>

#include "gfx/GraphicsApi.h"

namespace gfx {

// True for the six primitive types a draw accepts.
constexpr bool isValidPrimitive(std::uint32_t type) {
    return type >= kPointList && type <= kTriangleFan;
}

// Vertices (or indices) a draw of count primitives of the given type reads; 0 for an unknown
// type and for strips and fans of no primitives.
constexpr unsigned verticesFor(std::uint32_t type, unsigned count) {
    switch (type) {
        case kPointList:
            return count;
        case kLineList:
            return count * 2;
        case kLineStrip:
            return count ? count + 1 : 0;
        case kTriangleList:
            return count * 3;
        case kTriangleStrip:
        case kTriangleFan:
            return count ? count + 2 : 0;
        default:
            return 0;
    }
}

}  // namespace gfx
