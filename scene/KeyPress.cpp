/*
 * Detects a press by comparing the key's state with the previous call's.
 */
#include "scene/KeyPress.h"

#include "fluid/KeyState.h"

bool KeyPress::pressed() {
    const bool down = isKeyDown(virtualKey_);
    const bool press = down && !wasDown_;
    wasDown_ = down;
    return press;
}
