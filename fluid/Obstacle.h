// The moving sphere the user lowers into the water.
#pragma once

#include "math/Vec4.h"

struct alignas(16) Obstacle {
    bool active = false;       // takes part in collisions and is drawn
    bool translucent = false;  // drawn half transparent
    float radius = 0.0f;       // m
    Vec4 center;               // m, written by the integrator while active
};

extern Obstacle obstacle;
