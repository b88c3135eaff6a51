// Prints a digest of every value the simulation takes from the math library, so that two builds
// (for instance the Linux one and the Windows one under wine) can be compared in full:
//
//   fluid_math_table [--upto N]
//
// For every distinct float value of a frame counter below N (default 2^32, the whole range of
// the counter) it takes the sine of the shaking, the sine of the obstacle's bobbing and the
// cosine and sine of its circle, as the step does, and prints one line per block of 2^20
// counter values: the block's first counter value and an FNV-1a hash of the four bit patterns
// of every frame. The powers of the fluid's set-up (support radius and kernel constants)
// follow on lines of their own. Two builds agree on every value if and only if (up to hash
// collisions) they print the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "fluid/Fluid.h"
#include "math/Precision.h"

namespace {
std::uint32_t bitsOf(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
};

// The rates of the step, in radians per frame.
constexpr float kShakeRate = 0.05f;
constexpr float kBobRate = 0.01f;
constexpr float kCircleRate = 0.07f;
}  // namespace

int main(int argc, char** argv) {
    std::uint64_t upto = 1ull << 32;
    if (argc == 3 && std::strcmp(argv[1], "--upto") == 0) {
        upto = std::stoull(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: fluid_math_table [--upto N]\n");
        return 2;
    }
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as on Linux: no carriage returns
#endif
    constexpr std::uint64_t kBlock = 1ull << 20;
    for (std::uint64_t start = 0; start < upto; start += kBlock) {
        Fnv fnv;
        float last = -1.0f;
        for (std::uint64_t n = start; n < start + kBlock && n < upto; ++n) {
            const float f = static_cast<float>(static_cast<std::uint32_t>(n));
            if (f == last)
                continue;  // the counter's float repeats above 2^24
            last = f;
            fnv.add(bitsOf(sinRounded(kShakeRate * f)));
            fnv.add(bitsOf(sinRounded(kBobRate * f)));
            fnv.add(bitsOf(cosRounded(kCircleRate * f)));
            fnv.add(bitsOf(sinRounded(kCircleRate * f)));
        }
        std::printf("%llu %016llx\n", static_cast<unsigned long long>(start),
                    static_cast<unsigned long long>(fnv.h));
    }
    if (!fluid.init())
        return 1;
    const float h = supportRadius;
    std::printf("pow %08x %08x %08x\n", bitsOf(h), bitsOf(powRounded(h, 9.0)),
                bitsOf(powRounded(h, 6.0)));
    fluid.release();
    return 0;
}
