// Fuzz target: the key-script reader on arbitrary text. A script it accepts holds only keys of
// the script table, in rules whose first frame is not after the last; a refusal names its line
// in one line. The accepted script then sets the scripted keyboard for the first and last frame
// of every rule, as the trace tool and the recorder do, and each rule's keys must be held there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "tools/lib/harness/KeyScript.h"
#include "tools/lib/harness/ScriptedKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    const std::string text(reinterpret_cast<const char*>(data), size);
    harness::KeyScript script;
    std::string error;
    if (!script.parse(text, error)) {
        require(error.rfind("key script line ", 0) == 0, "a refusal names its line");
        require(error.find('\n') == std::string::npos, "a refusal is one line");
        return 0;
    }
    require(error.empty(), "an accepted script carries no error");
    harness::ScriptedKeys keys;
    for (const harness::KeyRule& rule : script.rules) {
        require(rule.from <= rule.to, "a rule's first frame is not after its last");
        require(!rule.virtualKeys.empty(), "a rule holds a key");
        for (int code : rule.virtualKeys)
            require(code >= 0 && code < 256, "keys are virtual-key codes");
        for (std::uint64_t frame : {rule.from, rule.to}) {
            script.holdKeysOf(frame);
            for (int code : rule.virtualKeys)
                require(harness::ScriptedKeys::isHeld(code),
                        "a rule's keys are held in its frames");
        }
    }
    return 0;
}
