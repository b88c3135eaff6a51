// A key read as presses: true once on the frame the key goes down, however long it is then
// held. The state comes from the key-state query the simulation's keys use.
#pragma once

class KeyPress {
public:
    constexpr explicit KeyPress(int virtualKey) : virtualKey_(virtualKey) {}
    // Call once per frame: true when the key is down now and was not at the previous call.
    bool pressed();

private:
    int virtualKey_;
    bool wasDown_ = false;
};
