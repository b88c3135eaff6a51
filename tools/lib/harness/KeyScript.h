// Key scripts for headless runs: lines "<from> <to> <KEY> [<KEY> ...]" hold each KEY down in
// every frame from..to (0-based, inclusive; drawn frames, which a pause keeps from stepping).
// Blank lines and lines starting with '#' are ignored.
// The key names a script may use are listed once, in KeyScript.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace harness {

struct KeyRule {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::vector<int> virtualKeys;
};

struct KeyScript {
    std::vector<KeyRule> rules;

    // Parses script text. On a bad line returns false and sets error to a one-line message
    // naming the line number.
    bool parse(const std::string& text, std::string& error);
    // Makes the scripted keyboard hold exactly the keys of the given frame.
    void holdKeysOf(std::uint64_t frame) const;
};

// Reads the whole key-script file at path into text. False when it cannot be opened or read to
// the end, a folder included (opening one for reading succeeds; reading it fails).
bool readKeyScriptFile(const std::string& path, std::string& text);

// Virtual-key code of a script key name, or -1.
int scriptKeyCode(const std::string& name);
// The script key names, separated by single spaces, for messages.
std::string scriptKeyNames();

}  // namespace harness
