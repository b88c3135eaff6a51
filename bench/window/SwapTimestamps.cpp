// LD_PRELOAD shim for the windowed programs: wraps SDL_GL_SwapWindow and appends, after every
// swap, the moment it returned (CLOCK_MONOTONIC, nanoseconds, one decimal number a line) to the
// file named by FLUID_SWAP_LOG. The program is not changed or rebuilt; bench/window/frames.sh
// reads the file to work out frame rate and frame-time percentiles.
//
// One write() per frame into an already open file: no allocation, no buffering that a killed
// process could lose.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using SwapWindow = void (*)(void*);

SwapWindow realSwap() {
    static SwapWindow real = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    return real;
}

int logFile() {
    static int fd = [] {
        const char* path = std::getenv("FLUID_SWAP_LOG");
        return path ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    return fd;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(void* window) {
    realSwap()(window);
    const int fd = logFile();
    if (fd < 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int length = std::snprintf(
        line, sizeof line, "%lld\n",
        static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec));
    if (length > 0 && ::write(fd, line, static_cast<std::size_t>(length)) < 0)
        return;
}
