// The key-script reader and the one list of key names a script may use. A bad line is refused
// with its number and what was wrong, so that a script is fixed before a long run rather than
// silently driving different keys.
#include "tools/lib/harness/KeyScript.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "fluid/KeyState.h"
#include "tools/lib/harness/ScriptedKeys.h"

namespace harness {

namespace {
struct ScriptKey {
    const char* name;
    int virtualKey;
};
// Every key a script may name, one line each.
constexpr ScriptKey kScriptKeys[] = {
    {"S", vk::kS},          // shaking mode
    {"A", vk::kA},          // sphere translucency
    {"SPACE", vk::kSpace},  // sphere in or out
    {"Z", vk::kZ},          // restart at the current size
    {"1", vk::k1},          // restart with 11^3 particles
    {"2", vk::k2},          // 14^3
    {"3", vk::k3},          // 16^3
    {"4", vk::k4},          // 19^3
    {"5", vk::k5},          // 21^3
    // Drawing only: the frame's camera and colouring. The simulation never reads them, so a
    // trace run holds them without effect and one script drives the trace and the recorder.
    {"LEFT", vk::kLeft},      // turn the scene (any arrow key ends the automatic turn)
    {"RIGHT", vk::kRight},    // turn the other way
    {"UP", vk::kUp},          // tilt
    {"DOWN", vk::kDown},      // tilt the other way
    {"PGUP", vk::kPageUp},    // eye closer
    {"PGDN", vk::kPageDown},  // eye farther
    {"C", vk::kC},            // velocity colours while held
    {"X", vk::kX},            // density grey while held (wins over C)
    {"W", vk::kW},            // particle view or water view
    // The viewer's pause: the frames of a script are drawn frames, and a paused one runs no step.
    {"P", vk::kP},  // pause or resume
    {"N", vk::kN},  // while paused, one step
};

bool parseFrame(const std::string& word, std::uint64_t& value) {
    if (word.empty() || word.size() > 19)
        return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}
}  // namespace

bool readKeyScriptFile(const std::string& path, std::string& text) {
    text.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed)
        text.clear();
    return !readFailed;
}

int scriptKeyCode(const std::string& name) {
    for (const ScriptKey& key : kScriptKeys) {
        if (name == key.name)
            return key.virtualKey;
    }
    return -1;
}

std::string scriptKeyNames() {
    std::string names;
    for (const ScriptKey& key : kScriptKeys) {
        if (!names.empty())
            names += ' ';
        names += key.name;
    }
    return names;
}

bool KeyScript::parse(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (std::size_t number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        const std::string where = "key script line " + std::to_string(number) + ": ";
        KeyRule rule;
        std::string second;
        if (!parseFrame(first, rule.from) || !(words >> second) || !parseFrame(second, rule.to)) {
            error = where + "expected \"<from> <to> <KEY> [<KEY> ...]\" with frame numbers";
            return false;
        }
        if (rule.from > rule.to) {
            error = where + "first frame " + first + " is after last frame " + second;
            return false;
        }
        for (std::string key; words >> key;) {
            const int code = scriptKeyCode(key);
            if (code < 0) {
                error = where + "unknown key \"" + key + "\" (keys: " + scriptKeyNames() + ")";
                return false;
            }
            rule.virtualKeys.push_back(code);
        }
        if (rule.virtualKeys.empty()) {
            error = where + "no key named";
            return false;
        }
        rules.push_back(std::move(rule));
    }
    return true;
}

void KeyScript::holdKeysOf(std::uint64_t frame) const {
    ScriptedKeys::clear();
    for (const KeyRule& rule : rules) {
        if (frame < rule.from || frame > rule.to)
            continue;
        for (int code : rule.virtualKeys)
            ScriptedKeys::set(code, true);
    }
}

}  // namespace harness
