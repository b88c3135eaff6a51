// The start-up fault injection of the test-only program variants; see StartupFaults.h. Every
// __wrap_X here stands in for X in the calls our own objects make (-Wl,--wrap=X) and reaches the
// real X as __real_X. Nothing here allocates through the wrapped calls: the record is written
// from fixed buffers with write(2).
#include "tests/faults/StartupFaults.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <SDL.h>

namespace startup_faults {

namespace {

constexpr int kKindCount = 6;
// The names stand in the order of the Kind enumerators: operationFails casts a Kind to an index
// into this table and into counts, and parse stores the index of the matching name in Fault::kind.
// A new kind needs its entry here at the same position, a larger kKindCount and another field in
// writeCounts.
constexpr const char* kKindNames[kKindCount] = {"alloc",   "file",    "window",
                                                "context", "compile", "upload"};

// One entry of FLUID_FAULT. kind stays -1 when no name matched, and n counts from 1, so parse can
// reject 0 as unreadable.
struct Fault {
    int kind = -1;
    unsigned long n = 0;
    bool orLater = false;
};

struct Config {
    Fault faults[8];
    int faultCount = 0;
    bool showBoxes = false;
};

// Atomic, so that operations on different threads each take a number of their own.
std::atomic<unsigned long> counts[kKindCount];
std::atomic<bool> startupOver{false};
std::atomic<unsigned> boxes{0};
std::atomic<unsigned> injected{0};
std::atomic<unsigned long> frames{0};
std::atomic<bool> windowShown{false};
// The start-up step running now, set by Step.
const char* currentStep = "entry";

void record(const char* format, ...) {
    char line[512];
    std::va_list args;
    va_start(args, format);
    // Offering one byte less than the buffer keeps room for the newline: at most 510 characters
    // and the terminator are written, so the newline lands at index 510 at the latest.
    const int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n <= 0)
        return;
    // n is the length the whole text would have had, which exceeds the buffer when the line was
    // cut, so the length is measured instead. The newline then replaces the terminator, which
    // write does not need.
    std::size_t length = std::strlen(line);
    line[length++] = '\n';
    // stderr is unbuffered; one write keeps the line whole.
    [[maybe_unused]] const ssize_t written = ::write(2, line, length);
}

void writeCounts(const char* what) {
    record(
        "startup-faults: %s alloc=%lu file=%lu window=%lu context=%lu compile=%lu upload=%lu "
        "boxes=%u shown=%d frames=%lu injected=%u",
        what, counts[0].load(), counts[1].load(), counts[2].load(), counts[3].load(),
        counts[4].load(), counts[5].load(), boxes.load(), windowShown.load() ? 1 : 0, frames.load(),
        injected.load());
}

void atExit() {
    writeCounts("exit");
}

// "alloc:12", "context:2+", comma separated.
Config parse() {
    // Runs inside the initialisation of config's static, so nothing here may make a wrapped call:
    // operationFails would call config again before that initialisation has finished.
    Config config;
    const char* show = std::getenv("FLUID_FAULTS_SHOW_BOXES");
    config.showBoxes = show && show[0] == '1';
    const char* text = std::getenv("FLUID_FAULT");
    while (text && *text && config.faultCount < 8) {
        const char* colon = std::strchr(text, ':');
        if (!colon)
            break;
        Fault fault;
        for (int k = 0; k < kKindCount; ++k) {
            const std::size_t length = std::strlen(kKindNames[k]);
            // Both lengths must match, since strncmp alone would accept a longer word: "windows:1"
            // has seven characters before the colon and is not taken for "window".
            if (std::size_t(colon - text) == length &&
                std::strncmp(text, kKindNames[k], length) == 0)
                fault.kind = k;
        }
        char* end = nullptr;
        // For "context:2+,file:3" this gives 2 and leaves end at the '+'; the step past it reaches
        // the comma, and the next round starts at "file:3".
        fault.n = std::strtoul(colon + 1, &end, 10);
        if (end && *end == '+') {
            fault.orLater = true;
            ++end;
        }
        // strtoul gives 0 when there are no digits, so "alloc:" is refused like "alloc:0". _Exit
        // ends the process at once, without exit handlers or static destructors.
        if (fault.kind < 0 || fault.n == 0) {
            record("startup-faults: cannot read FLUID_FAULT=%s", std::getenv("FLUID_FAULT"));
            std::_Exit(3);
        }
        config.faults[config.faultCount++] = fault;
        text = end && *end == ',' ? end + 1 : nullptr;
    }
    std::atexit(atExit);
    return config;
}

const Config& config() {
    static const Config c = parse();
    return c;
}

// Read before main, so that the record at exit is registered whatever the program does.
[[gnu::constructor]] void readConfigEarly() {
    config();
}

// Files whose read was made to fail, so that ferror reports it; cleared by fclose.
std::FILE* failedFiles[16];

}  // namespace

// Only the pointer is kept, so name must outlive the step. Inside the water view a nested
// Step("effect") leaves currentStep alone, though FLUID_FAULTS_STEPS still records the nested
// name.
Step::Step(const char* name) : previous_(currentStep) {
    if (std::strcmp(previous_, kWaterViewStep) != 0)
        currentStep = name;
    if (std::getenv("FLUID_FAULTS_STEPS"))
        writeCounts(name);
}

// Steps nest as scopes, so each one hands back the name it found.
Step::~Step() {
    currentStep = previous_;
}

bool operationFails(Kind kind) {
    const Config& c = config();
    if (startupOver.load())
        return false;
    const int k = static_cast<int>(kind);
    // Failed operations are counted too, so a retry takes the next number: with "context:1" the
    // first creation fails and the second goes through, while "context:1+" fails both.
    const unsigned long n = ++counts[k];
    for (int i = 0; i < c.faultCount; ++i) {
        const Fault& f = c.faults[i];
        if (f.kind == k && (n == f.n || (f.orLater && n > f.n))) {
            ++injected;
            record("startup-faults: injected %s %lu in %s", kKindNames[k], n, currentStep);
            return true;
        }
    }
    return false;
}

}  // namespace startup_faults

using startup_faults::Kind;
using startup_faults::operationFails;

extern "C" {

// Allocations.
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* p, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
void* __real__Znwm(std::size_t size);

void* __wrap_malloc(std::size_t size) {
    if (operationFails(Kind::kAlloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
    if (operationFails(Kind::kAlloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_calloc(count, size);
}
// A refused call leaves the block at p untouched and still owned by the caller, as a real failure
// of realloc does.
void* __wrap_realloc(void* p, std::size_t size) {
    if (operationFails(Kind::kAlloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_realloc(p, size);
}
void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
    if (operationFails(Kind::kAlloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_aligned_alloc(alignment, size);
}
// operator new(std::size_t)
void* __wrap__Znwm(std::size_t size) {
    // This form of operator new may not return null, so failure has to be thrown.
    if (operationFails(Kind::kAlloc))
        throw std::bad_alloc();
    return __real__Znwm(size);
}

// Files.
std::FILE* __real_fopen(const char* path, const char* mode);
std::size_t __real_fread(void* buffer, std::size_t size, std::size_t count, std::FILE* file);
int __real_ferror(std::FILE* file);
int __real_fclose(std::FILE* file);

std::FILE* __wrap_fopen(const char* path, const char* mode) {
    if (operationFails(Kind::kFile)) {
        errno = EIO;
        return nullptr;
    }
    return __real_fopen(path, mode);
}
std::size_t __wrap_fread(void* buffer, std::size_t size, std::size_t count, std::FILE* file) {
    if (operationFails(Kind::kFile)) {
        // A short read alone could also mean the end of the file. Remembering the stream lets
        // __wrap_ferror tell the caller that it was an error.
        for (std::FILE*& slot : startup_faults::failedFiles) {
            if (!slot) {
                slot = file;
                break;
            }
        }
        errno = EIO;
        return 0;
    }
    return __real_fread(buffer, size, count, file);
}
int __wrap_ferror(std::FILE* file) {
    // The null test keeps an empty slot from matching a null file.
    for (std::FILE* slot : startup_faults::failedFiles)
        if (slot && slot == file)
            return 1;
    return __real_ferror(file);
}
int __wrap_fclose(std::FILE* file) {
    // The C library may give a later fopen the same address, and a slot left behind would report
    // an error on that new file. A stream whose reads failed twice holds two slots, so the loop
    // does not stop at the first match.
    for (std::FILE*& slot : startup_faults::failedFiles)
        if (slot == file)
            slot = nullptr;
    return __real_fclose(file);
}

// The window, the message boxes and the first frame.
SDL_Window* __real_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
void __real_SDL_ShowWindow(SDL_Window* window);
void __real_SDL_GL_SwapWindow(SDL_Window* window);
int __real_SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message,
                                    SDL_Window* window);

SDL_Window* __wrap_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    if (operationFails(Kind::kWindow)) {
        SDL_SetError("startup fault: no window");
        return nullptr;
    }
    return __real_SDL_CreateWindow(title, x, y, w, h, flags);
}
void __wrap_SDL_ShowWindow(SDL_Window* window) {
    startup_faults::windowShown = true;
    startup_faults::currentStep = "first frame";
    startup_faults::record("startup-faults: window shown");
    __real_SDL_ShowWindow(window);
}
void __wrap_SDL_GL_SwapWindow(SDL_Window* window) {
    __real_SDL_GL_SwapWindow(window);
    // The swap comes first, so the frame has been presented before start-up counts as over.
    // Setting startupOver before the quit event is pushed freezes the counts and keeps faults out
    // of the shutdown that follows.
    if (startup_faults::frames++ == 0) {
        startup_faults::startupOver = true;
        startup_faults::writeCounts("first frame");
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}
int __wrap_SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message,
                                    SDL_Window* window) {
    // Counted whether or not the box is shown. The 0 returned for a suppressed box is SDL's
    // success value, so the caller carries on as if it had been displayed.
    ++startup_faults::boxes;
    if (startup_faults::config().showBoxes)
        return __real_SDL_ShowSimpleMessageBox(flags, title, message, window);
    return 0;
}

}  // extern "C"
