// The keyboard of headless runs: a table of held keys that the simulation's key-state query
// reads. Tests, tools and benchmarks install it in place of the program's keyboard. Header-only,
// so that any test program can use it with nothing but the simulation core linked.
//
//   harness::ScriptedKeys keys;               // installed, nothing held
//   harness::ScriptedKeys::hold({vk::kS});    // S is down from the next step on
//   harness::runFrame();
#pragma once

#include <cstdint>
#include <initializer_list>

#include "fluid/KeyState.h"

namespace harness {

class ScriptedKeys {
public:
    // Installs the query with no key held; the destructor uninstalls it.
    ScriptedKeys() { install(); }
    ~ScriptedKeys() { uninstall(); }
    ScriptedKeys(const ScriptedKeys&) = delete;
    ScriptedKeys& operator=(const ScriptedKeys&) = delete;

    // Releases every key and makes the table the simulation's key-state query.
    static void install() {
        clear();
        setKeyStateQuery(&ScriptedKeys::query);
    }
    // Removes the query: no key is down any more.
    static void uninstall() { setKeyStateQuery(nullptr); }

    static void clear() {
        for (bool& held : table())
            held = false;
    }
    static void hold(std::initializer_list<int> virtualKeys) {
        for (int key : virtualKeys)
            set(key, true);
    }
    static void release(std::initializer_list<int> virtualKeys) {
        for (int key : virtualKeys)
            set(key, false);
    }
    // Codes outside the table are ignored: they are never down.
    static void set(int virtualKey, bool down) {
        if (inTable(virtualKey))
            table()[virtualKey] = down;
    }
    static bool isHeld(int virtualKey) { return inTable(virtualKey) && table()[virtualKey]; }

private:
    static constexpr int kKeyCount = 256;  // indexed by virtual-key code

    static bool (&table())[kKeyCount] {
        static bool held[kKeyCount];
        return held;
    }
    static bool inTable(int virtualKey) { return virtualKey >= 0 && virtualKey < kKeyCount; }
    static std::int16_t query(int virtualKey) { return isHeld(virtualKey) ? kKeyDownState : 0; }
};

}  // namespace harness
