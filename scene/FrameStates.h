// The states every frame starts from. BeginScene neither saves nor restores render states, so
// the particle frame sets these at its start, and the water view sets them again after the
// passes that change them, before the frame's own drawing goes on.
#pragma once

#include <cstdint>

#include "gfx/GraphicsApi.h"

// The background every frame (and the water view's picture behind the water) is cleared to.
inline constexpr std::uint32_t kFrameClearColor = 0xFF404040u;

// Depth writes on, blending off, and for the passes that turn blending on: source alpha over
// the target (add, source alpha, one minus source alpha). Five calls, in this order.
inline void setFrameRenderStates(gfx::Device* device) {
    device->setRenderState(gfx::kZWriteEnable, 1);
    device->setRenderState(gfx::kAlphaBlendEnable, 0);
    device->setRenderState(gfx::kBlendOp, gfx::kBlendOpAdd);
    device->setRenderState(gfx::kSrcBlend, gfx::kBlendSrcAlpha);
    device->setRenderState(gfx::kDestBlend, gfx::kBlendInvSrcAlpha);
}
