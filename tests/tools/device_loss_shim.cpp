// Loaded with LD_PRELOAD into a program under test: its OpenGL device fails after a number of
// pictures, as a device reset or a vanished GPU would make it. From the FLUID_FAIL_DEVICE_AT-th
// glReadPixels on (counting from 1), the call reads nothing and glGetError reports the context
// lost once. libepoxy finds the GL entry points through dlsym and eglGetProcAddress, so those
// two hand out the shim's versions of glReadPixels and glGetError; everything else passes
// through.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {
using GlEnum = unsigned int;
using ReadPixels = void (*)(int, int, int, int, GlEnum, GlEnum, void*);
using GetError = GlEnum (*)();
using GetProcAddress = void* (*)(const char*);
using Dlsym = void* (*)(void*, const char*);

constexpr GlEnum kContextLost = 0x0507;

ReadPixels realReadPixels = nullptr;
GetError realGetError = nullptr;
GetProcAddress realGetProcAddress = nullptr;
long readsBeforeFailure = -1;  // -1: not read from the environment yet
bool lost = false;
bool lossReported = false;

Dlsym realDlsym() {
    static Dlsym real = reinterpret_cast<Dlsym>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34"));
    if (!real)
        real = reinterpret_cast<Dlsym>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5"));
    return real;
}

void shimReadPixels(int x, int y, int width, int height, GlEnum format, GlEnum type, void* pixels) {
    if (readsBeforeFailure < 0) {
        const char* at = std::getenv("FLUID_FAIL_DEVICE_AT");
        readsBeforeFailure = at ? std::atol(at) - 1 : 1L << 40;
    }
    if (!lost && readsBeforeFailure-- == 0)
        lost = true;
    if (lost)
        return;
    realReadPixels(x, y, width, height, format, type, pixels);
}

GlEnum shimGetError() {
    if (lost && !lossReported) {
        lossReported = true;
        return kContextLost;
    }
    return realGetError();
}

void* shimGetProcAddress(const char* name);

// The shim's entry point for name, having kept real (what the library gave) for the call on.
void* substitute(const char* name, void* real) {
    if (!real)
        return real;
    if (std::strcmp(name, "glReadPixels") == 0) {
        realReadPixels = reinterpret_cast<ReadPixels>(real);
        return reinterpret_cast<void*>(&shimReadPixels);
    }
    if (std::strcmp(name, "glGetError") == 0) {
        realGetError = reinterpret_cast<GetError>(real);
        return reinterpret_cast<void*>(&shimGetError);
    }
    if (std::strcmp(name, "eglGetProcAddress") == 0) {
        realGetProcAddress = reinterpret_cast<GetProcAddress>(real);
        return reinterpret_cast<void*>(&shimGetProcAddress);
    }
    return real;
}

void* shimGetProcAddress(const char* name) {
    return substitute(name, realGetProcAddress(name));
}
}  // namespace

extern "C" void* dlsym(void* handle, const char* name) {
    return substitute(name, realDlsym()(handle, name));
}
