// How long the simulation step of the last frame took, measured around Fluid::step on the
// steady clock, for the viewer's overlay. Measuring reads the clock only: it changes nothing in
// the step.
#pragma once

#include <chrono>

extern std::chrono::steady_clock::duration lastStepDuration;
