// Headless run of the simulation that prints its state as text, every float as its bit pattern,
// so that two implementations can be compared bit for bit.
//
//   fluid_trace_<build> --frames N [--keys FILE] [--every K]
//
// Records: "state ..." then one "p ..." line per live particle, after start-up, after every K-th
// simulated frame and after the last frame. N counts drawn frames: a frame paused by the script's
// P and N keys runs no step. Bad arguments or script lines: one line on stderr, exit status 2.
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <string>

#include "tools/lib/harness/KeyScript.h"
#include "tools/lib/harness/Simulation.h"
#include "tools/lib/harness/TraceRecord.h"

namespace {
int usageError(const std::string& message) {
    std::fprintf(stderr, "fluid_trace: %s\n", message.c_str());
    return 2;
}

bool parseCount(const char* text, std::uint64_t minimum, std::uint64_t& value) {
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > 10)
        return false;
    value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    return value >= minimum && value <= 0xFFFFFFFFull;
}
}  // namespace

int main(int argc, char** argv) {
    std::uint64_t frames = 0, every = 0;
    bool haveFrames = false;
    const char* keysPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option != "--frames" && option != "--keys" && option != "--every") {
            return usageError("unknown argument \"" + option +
                              "\"; usage: --frames N [--keys FILE] [--every K]");
        }
        if (i + 1 >= argc)
            return usageError(option + " needs a value");
        const char* value = argv[++i];
        if (option == "--frames") {
            if (!parseCount(value, 0, frames))
                return usageError("--frames needs a whole number >= 0");
            haveFrames = true;
        } else if (option == "--every") {
            if (!parseCount(value, 1, every))
                return usageError("--every needs a whole number >= 1");
        } else {
            keysPath = value;
        }
    }
    if (!haveFrames)
        return usageError("--frames N is required");

    harness::KeyScript script;
    if (keysPath) {
        std::string text;
        if (!harness::readKeyScriptFile(keysPath, text))
            return usageError(std::string("cannot read key file \"") + keysPath + "\"");
        std::string error;
        if (!script.parse(text, error))
            return usageError(error);
    }

    if (!harness::startSimulation())
        return usageError("cannot allocate the particle storage");

#ifdef _WIN32
    // The same bytes on every system: no carriage return before each line feed.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    harness::TraceWriter out(stdout);
    out.record(0);
    // Script frames are drawn frames; a paused frame (P, N) runs no step. Records count the
    // simulated frames, each printed once: so a run with pauses prints what the same run with
    // the paused frames left out prints.
    std::uint64_t simulated = 0, lastRecorded = 0;
    for (std::uint64_t f = 0; f < frames; ++f) {
        script.holdKeysOf(f);
        if (!harness::runFrame())
            continue;
        ++simulated;
        if (every != 0 && simulated % every == 0) {
            out.record(simulated);
            lastRecorded = simulated;
        }
    }
    if (simulated != lastRecorded)
        out.record(simulated);
    return out.finish() ? 0 : 1;
}
