/*
 * Defines the shared step duration, zero until a step is measured.
 */
#include "scene/StepTime.h"

std::chrono::steady_clock::duration lastStepDuration{};
