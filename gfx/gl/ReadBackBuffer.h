// What the OpenGL device offers tests: the picture drawn so far.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/GraphicsApi.h"

namespace gfx {

// The device's back buffer as RGBA bytes, top row first; what the frame drawn so far looks like
// before present(). False for a device that is not an OpenGL one.
bool readBackBuffer(Device* device, std::vector<std::uint8_t>& rgba, unsigned& width,
                    unsigned& height);

}  // namespace gfx
