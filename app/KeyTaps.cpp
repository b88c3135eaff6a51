/*
 * Keeps one flag per virtual-key code from press() until frameDone(), and state() merges it into
 * the live state.
 */
#include "app/KeyTaps.h"

#include <algorithm>
#include <iterator>

#include "fluid/KeyState.h"

void KeyTaps::press(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= kKeys)
        return;
    pressed_[virtualKey] = true;
    anyPressed_ = true;
}

std::int16_t KeyTaps::state(int virtualKey, std::int16_t liveState) const {
    const bool pressed = virtualKey > 0 && virtualKey < kKeys && pressed_[virtualKey];
    // The bit is only added: a live 0 with a noted press reads 0x80.
    return pressed ? static_cast<std::int16_t>(liveState | kKeyDownState) : liveState;
}

void KeyTaps::frameDone() {
    if (!anyPressed_)
        return;
    std::fill(std::begin(pressed_), std::end(pressed_), false);
    anyPressed_ = false;
}
