// The state the step keeps for the user's controls: the container's shaking, the request for the
// sphere, and the key states that press detection compares with.
#pragma once

#include <cstdint>

#include "math/Vec4.h"

enum ShakeMode : std::uint32_t { kShakeStill = 0, kShakeGentle = 1, kShakeStrong = 2 };

// x is the container's sideways displacement in metres; y and z stay 0.
extern Vec4 containerOffset;
extern std::uint32_t shakeMode;
extern float shakeAmplitude;
// The user's request for the sphere, toggled by Space.
extern bool obstacleEnabled;
// Low byte of the key state each press-detected key had at the previous step.
struct PreviousKeyState {
    std::uint8_t s = 0;
    std::uint8_t a = 0;
    std::uint8_t space = 0;
};
extern PreviousKeyState previousKeyState;
