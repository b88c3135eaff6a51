// Every form of operator new goes through one counted malloc and every delete to free, so that
// globalNewCount() sees each allocation a program makes, whichever form it uses.
#include "tools/lib/counting_new/CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> newCalls{0};
}

std::uint64_t globalNewCount() {
    return newCalls.load();
}

// The replacement pairs malloc with free on purpose; the warning about mismatched pairs is moot.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++newCalls;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
