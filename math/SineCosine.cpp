// Sine and cosine in double-double arithmetic (about 104 bits): the float argument is reduced
// by pi/2 exactly, from the binary digits of 2/pi (Payne-Hanek), then Taylor series of the
// reduced argument are summed and the result rounded once to double. Only IEEE additions and
// multiplications rounded to nearest are used (no fused multiply-add), so the bits do not
// depend on the compiler or the C library.
#include "math/SineCosine.h"

#include <cstdint>
#include <cstring>

namespace {

struct DoubleDouble {
    double hi;
    double lo;
};

DoubleDouble twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

DoubleDouble fastTwoSum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split: hi holds the upper 26 bits, so products of halves are exact.
DoubleDouble split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

DoubleDouble twoProduct(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = split(a), y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DoubleDouble add(DoubleDouble x, DoubleDouble y) {
    DoubleDouble s = twoSum(x.hi, y.hi);
    const DoubleDouble t = twoSum(x.lo, y.lo);
    s = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(s.hi, s.lo + t.lo);
}

DoubleDouble multiply(DoubleDouble x, DoubleDouble y) {
    const DoubleDouble p = twoProduct(x.hi, y.hi);
    return fastTwoSum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

// 2/pi in binary, 32 bits a word, from the first bit after the point.
constexpr std::uint32_t kTwoOverPi[16] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484};

constexpr DoubleDouble kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// 1/n! for n = 0 .. 31.
constexpr DoubleDouble kInverseFactorial[32] = {{0x1.0000000000000p+0, 0.0},
                                                {0x1.0000000000000p+0, 0.0},
                                                {0x1.0000000000000p-1, 0.0},
                                                {0x1.5555555555555p-3, 0x1.5555555555555p-57},
                                                {0x1.5555555555555p-5, 0x1.5555555555555p-59},
                                                {0x1.1111111111111p-7, 0x1.1111111111111p-63},
                                                {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
                                                {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
                                                {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
                                                {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
                                                {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
                                                {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
                                                {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
                                                {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
                                                {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
                                                {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
                                                {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
                                                {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
                                                {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
                                                {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
                                                {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
                                                {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
                                                {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
                                                {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
                                                {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
                                                {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
                                                {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},
                                                {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
                                                {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
                                                {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
                                                {0x1.3932c5047d60ep-108, 0x1.832b7b530a627p-162},
                                                {0x1.434d2e783f5bcp-113, 0x1.0b87b91be9affp-167}};

// |a| reduced by pi/2: |a| = (4k + quadrant) * pi/2 + reduced, with |reduced| <= pi/4.
struct Reduced {
    DoubleDouble reduced;
    unsigned quadrant;
};

Reduced reduce(float magnitude) {
    if (magnitude <= 0.78539816f)  // below pi/4 already (the float just under pi/4)
        return {{magnitude, 0.0}, 0};
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // magnitude = mantissa * 2^exponent exactly (the argument is normal here).
    const std::uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int exponent = static_cast<int>(bits >> 23) - 150;

    // Words before `first` only add multiples of 4 to magnitude * 2/pi: left out. Six words
    // from there give 150 and more bits after the point.
    constexpr int kWords = 6;
    const int first = exponent > 33 ? (exponent - 2) / 32 : 0;
    std::uint32_t product[kWords + 1] = {};  // little-endian words of mantissa * words
    std::uint64_t carry = 0;
    for (int i = kWords - 1; i >= 0; --i) {
        const std::uint64_t term = mantissa * kTwoOverPi[first + i] + carry;
        product[kWords - 1 - i] = static_cast<std::uint32_t>(term);
        carry = term >> 32;
    }
    product[kWords] = static_cast<std::uint32_t>(carry);
    // magnitude * 2/pi = product * 2^-point.
    const int point = 32 * (first + kWords) - exponent;
    // The 32 bits top-32 .. top-1 of the product (bit 0 its lowest), zeros outside it.
    auto bitsBelow = [&](int top) {
        std::uint64_t v = 0;
        for (int b = top - 1; b >= top - 32; --b) {
            const bool inside = b >= 0 && b < 32 * (kWords + 1);
            const unsigned bit = inside ? (product[b / 32] >> (b % 32)) & 1u : 0u;
            v = (v << 1) | bit;
        }
        return static_cast<std::uint32_t>(v);
    };
    unsigned quadrant = bitsBelow(point + 32) & 3u;  // the units and twos of the product
    // The fraction as four 32-bit words, F = f * 2^128.
    std::uint32_t fraction[4] = {bitsBelow(point), bitsBelow(point - 32), bitsBelow(point - 64),
                                 bitsBelow(point - 96)};
    bool negative = false;
    if (fraction[0] & 0x80000000u) {  // f >= 1/2: take f - 1 = -(2^128 - F) * 2^-128
        negative = true;
        quadrant = (quadrant + 1) & 3u;
        std::uint64_t borrow = 1;
        for (int i = 3; i >= 0; --i) {
            const std::uint64_t v = static_cast<std::uint64_t>(~fraction[i]) + borrow;
            fraction[i] = static_cast<std::uint32_t>(v);
            borrow = v >> 32;
        }
    }
    DoubleDouble f = {0.0, 0.0};
    double scale = 0x1p-128;
    for (int i = 3; i >= 0; --i, scale *= 0x1p32)
        f = add(f, {static_cast<double>(fraction[i]) * scale, 0.0});
    DoubleDouble r = multiply(f, kHalfPi);
    if (negative)
        r = {-r.hi, -r.lo};
    return {r, quadrant};
}

// sin r (odd = true) or cos r for |r| <= pi/4, by the Taylor series to the 31st power, summed
// by Horner's rule in -r^2.
DoubleDouble series(DoubleDouble r, bool odd) {
    const DoubleDouble z = multiply(r, r);
    int n = odd ? 31 : 30;
    DoubleDouble sum = kInverseFactorial[n];
    for (n -= 2; n >= 0; n -= 2) {
        sum = add(multiply(sum, {-z.hi, -z.lo}), kInverseFactorial[n]);
    }
    return odd ? multiply(sum, r) : sum;
}

double evaluate(float a, bool sine) {
    if (a != a || a - a != 0.0f)
        return static_cast<double>(a - a);  // NaN for NaN and infinities
    if (a == 0.0f)
        return sine ? static_cast<double>(a) : 1.0;  // sin keeps the sign of zero
    const float magnitude = a < 0.0f ? -a : a;
    const Reduced reduced = reduce(magnitude);
    // sin(x + q pi/2) and cos(x + q pi/2) from sin x and cos x.
    const unsigned q = sine ? reduced.quadrant : (reduced.quadrant + 1) & 3u;
    DoubleDouble v = series(reduced.reduced, q % 2 == 0);
    if (q >= 2)
        v = {-v.hi, -v.lo};
    const double result = v.hi + v.lo;
    return sine && a < 0.0f ? -result : result;
}

}  // namespace

double sinOfFloat(float a) {
    return evaluate(a, true);
}

double cosOfFloat(float a) {
    return evaluate(a, false);
}
