/*
 * Translates between SDL keycodes and virtual-key codes, and answers key-state queries from SDL's
 * live table combined with the presses kept in taps. Presses enter through noteKeyEvent() and
 * sdlKeyState() reads them. keyboardFrameDone() must follow the frame, or a tapped key would go on
 * reading as held.
 */
#include "app/KeyboardState.h"

#include <SDL_keyboard.h>

#include "app/KeyTaps.h"
#include "fluid/KeyState.h"

namespace {
KeyTaps taps;

// The keys other than letters and digits that the program reads, with their symbols.
struct NamedKey {
    int virtualKey;
    SDL_Keycode key;
};
constexpr NamedKey kNamedKeys[] = {
    {vk::kSpace, SDLK_SPACE}, {vk::kPageUp, SDLK_PAGEUP}, {vk::kPageDown, SDLK_PAGEDOWN},
    {vk::kLeft, SDLK_LEFT},   {vk::kUp, SDLK_UP},         {vk::kRight, SDLK_RIGHT},
    {vk::kDown, SDLK_DOWN},   {vk::kF1, SDLK_F1},         {vk::kF12, SDLK_F12},
};
}  // namespace

SDL_Keycode keycodeForVirtualKey(int virtualKey) {
    // Letters and digits share their codes with the ASCII characters of the unshifted keys.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return SDLK_0 + (virtualKey - '0');
    for (const NamedKey& named : kNamedKeys) {
        if (named.virtualKey == virtualKey)
            return named.key;
    }
    return SDLK_UNKNOWN;
}

int virtualKeyForKeycode(SDL_Keycode key) {
    // SDL's letter keycodes are lower-case ASCII, the virtual-key codes upper-case: 'c' (99) gives
    // 'A' + 2 = 67.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key)
            return named.virtualKey;
    }
    return 0;
}

void noteKeyEvent(const SDL_Event& event) {
    // A key the program does not read maps to 0, which press() ignores.
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
        taps.press(virtualKeyForKeycode(event.key.keysym.sym));
}

void keyboardFrameDone() {
    taps.frameDone();
}

std::int16_t sdlKeyState(int virtualKey) {
    const SDL_Keycode key = keycodeForVirtualKey(virtualKey);
    if (key == SDLK_UNKNOWN)
        return 0;
    // SDL's state table is indexed by scancode, the physical key, so the symbol goes through the
    // current layout first.
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return 0;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return taps.state(virtualKey, (scancode < count && state[scancode]) ? kKeyDownState : 0);
}
