// Pausing the simulation from the keyboard. P stops the simulation and starts it again; while it
// is stopped, each press of N lets exactly one frame's step run. A stopped frame runs no step and
// does not advance frameCount, so the simulation's own keys wait with it and a run that was
// stopped and started again computes the same as one never stopped. The camera and the colouring
// go on as usual. The program's frame and the headless harness both ask pauseAllowsStep() once per
// drawn frame, so they follow one rule. Header-only: the harness links no scene code.
#pragma once

#include "fluid/KeyState.h"

// The rule itself, fed with the key states of one drawn frame. Presses are edges: a key held for
// many frames counts once, and a key already down in the first frame counts as a press.
class SimulationPause {
public:
    // One drawn frame with P and N down or not. True when this frame runs the simulation step.
    // P acts first: pressing P and N together while running stops the simulation after this
    // frame's step; while stopped, they start it again.
    bool frame(bool pDown, bool nDown) {
        const bool pPressed = pDown && !pWasDown_;
        const bool nPressed = nDown && !nWasDown_;
        pWasDown_ = pDown;
        nWasDown_ = nDown;
        if (pPressed)
            paused_ = !paused_;
        return !paused_ || nPressed;
    }
    bool paused() const { return paused_; }

private:
    bool paused_ = false;
    bool pWasDown_ = false;
    bool nWasDown_ = false;
};

// The one pause of the process, read through the key-state query.
inline SimulationPause simulationPause;

// True while the simulation is stopped.
inline bool simulationPaused() {
    return simulationPause.paused();
}

// Reads P and N once per drawn frame; true when this frame runs the simulation step (and
// advances frameCount afterwards).
inline bool pauseAllowsStep() {
    return simulationPause.frame(isKeyDown(vk::kP), isKeyDown(vk::kN));
}

// Running, with both keys up: the state at program start, for headless runs and tests.
inline void resetSimulationPause() {
    simulationPause = SimulationPause{};
}
