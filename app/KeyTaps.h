// Key presses kept for the frame that follows them. The scene reads the keyboard by polling, once
// per frame: a press and its release that both arrive between two frames (a quick tap, or a slow
// frame) would never be seen, and the press would be lost. Every platform layer therefore notes
// each press it takes from its event stream (not the auto-repeats of a held key) and answers the
// key-state query through state(): the next frame sees the key held even if its release came
// too, and frameDone() forgets the press once that frame has run.
//
// Only frames in which the platform reports the key released can change: a key held across
// frames reads exactly as the platform reports it. Two taps between the same two frames are one
// press (the frame sees the key held once). A held key released and pressed again between two
// frames stays held, as polling saw it.
#pragma once

#include <cstdint>

class KeyTaps {
public:
    static constexpr int kKeys = 256;

    // A key went down. Codes outside 1..255 are ignored.
    void press(int virtualKey);

    // The state the frame sees: the platform's live state, with the held bit (0x80) added when
    // the key was pressed since the last frame.
    std::int16_t state(int virtualKey, std::int16_t liveState) const;

    // A frame has run: the presses before it have been seen.
    void frameDone();

private:
    bool pressed_[kKeys] = {};
    bool anyPressed_ = false;
};
