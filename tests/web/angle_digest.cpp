// Prints a digest of the sines and cosines the step takes of its per-frame angles, for every
// frame count a 32-bit counter can hold (each distinct float value once). Built natively and for
// WebAssembly, the two digests show whether the two C libraries' sin and cos, rounded to float,
// agree everywhere the simulation can call them, far beyond what a trace reaches.
//
//   fluid_angle_digest [LIMIT]   (frame counts below LIMIT; all of them by default)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "math/Precision.h"

namespace {
// Radians per frame of the box's shaking, the sphere's circle and its bobbing.
constexpr float kRates[] = {0.05f, 0.07f, 0.01f};

struct Fnv1a {
    std::uint64_t value = 1469598103934665603ull;
    void add(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        value = (value ^ bits) * 1099511628211ull;
    }
};
}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t limit = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1ull << 32;
    Fnv1a digest;
    std::uint64_t values = 0;
    for (std::uint64_t n = 0; n < limit;) {
        const float frame = static_cast<float>(static_cast<std::uint32_t>(n));
        for (const float rate : kRates) {
            const float angle = rate * frame;
            digest.add(sinRounded(angle));
            digest.add(cosRounded(angle));
        }
        ++values;
        // Above 2^24 consecutive counts share a float: step to the next count with a new one.
        const int bits = 64 - __builtin_clzll(n | 1);
        n += bits <= 24 ? 1 : 1ull << (bits - 24);
    }
    std::printf("%llu frame values, digest %016llx\n", static_cast<unsigned long long>(values),
                static_cast<unsigned long long>(digest.value));
    return 0;
}
