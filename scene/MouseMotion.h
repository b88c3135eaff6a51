// Mouse motion for the camera. The platform layer adds what its events report between two frames;
// the frame's camera step takes the sum once and clears it. Only dragging with the left button
// and the wheel count; nothing else of the mouse reaches the program. Header-only, so that the
// window layers gather motion without linking the scene.
#pragma once

struct MouseMotion {
    float dragX = 0.0f;         // pixels moved with the left button held, rightwards positive
    float dragY = 0.0f;         // pixels moved with the left button held, downwards positive
    float wheelNotches = 0.0f;  // wheel notches turned, away from the user positive
};

// What has arrived since the last frame took it.
inline MouseMotion pendingMouseMotion;

inline void addMouseDrag(float dx, float dy) {
    pendingMouseMotion.dragX += dx;
    pendingMouseMotion.dragY += dy;
}

inline void addMouseWheel(float notches) {
    pendingMouseMotion.wheelNotches += notches;
}

// The motion since the last call; the pending sum starts again from nothing.
inline MouseMotion takeMouseMotion() {
    const MouseMotion motion = pendingMouseMotion;
    pendingMouseMotion = MouseMotion{};
    return motion;
}
