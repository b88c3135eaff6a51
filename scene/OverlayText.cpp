/*
 * Turns the program's state into words for the overlay. The caller first derives the sphere's
 * state from the request, activity and radius, then passes it with the other values in a status
 * structure, whose codes are looked up as names while the lines are formatted. Codes out of range
 * get a fallback word, and the formatters return without writing when they are given no buffer.
 */
#include "scene/OverlayText.h"

#include <cstdio>

namespace {
// The radius the sphere grows towards (m); it approaches it without quite reaching it, so it
// counts as grown from 99 % on.
constexpr float kSphereFullRadius = 0.15f;
// 0.99 * 0.15 = 0.1485, so a requested sphere of radius 0.14 is still growing and one of 0.149 is
// on.
constexpr float kSphereGrownRadius = 0.99f * kSphereFullRadius;
}  // namespace

SphereState sphereState(bool requested, bool active, float radius) {
    if (requested)
        return radius < kSphereGrownRadius ? SphereState::kGrowing : SphereState::kOn;
    // Without a request the radius plays no part: the sphere counts as shrinking until it is no
    // longer active.
    return active ? SphereState::kShrinking : SphereState::kOff;
}

const char* sphereStateName(SphereState state) {
    switch (state) {
        case SphereState::kOff:
            return "off";
        case SphereState::kGrowing:
            return "growing";
        case SphereState::kOn:
            return "on";
        case SphereState::kShrinking:
            return "shrinking";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "unknown";
}

const char* shakeModeName(std::uint32_t shakeMode) {
    static const char* const kNames[] = {"still", "gentle", "strong"};
    // The mode is unsigned, so one comparison guards the array; the signed colour mode below also
    // needs the test against zero.
    return shakeMode < 3 ? kNames[shakeMode] : "unknown";
}

const char* colorModeName(std::int32_t colorMode) {
    static const char* const kNames[] = {"blue by density and speed", "velocity (C)",
                                         "density grey (X)"};
    return colorMode >= 0 && colorMode < 3 ? kNames[colorMode] : "unknown";
}

void formatOverlayStatus(const OverlayStatus& s, char* out, std::size_t size) {
    if (!out || size == 0)
        return;
    char rate[64];
    // Zero means that no window has been measured yet, so a waiting text stands in for the
    // figures.
    if (s.framesPerSecond > 0.0)
        std::snprintf(rate, sizeof rate, "%.1f frames/s, %.2f ms per frame", s.framesPerSecond,
                      s.frameMilliseconds);
    else
        std::snprintf(rate, sizeof rate, "measuring frames/s ...");
    // snprintf cuts text that does not fit and still terminates it. The last line has no '\n',
    // which would add nothing but an empty line.
    std::snprintf(out, size,
                  "%s\n"
                  "step %.2f ms, %u particles\n"
                  "shaking: %s\n"
                  "sphere: %s, %s\n"
                  "colours: %s\n"
                  "view: %s\n"
                  "%s",
                  rate, s.stepMilliseconds, unsigned(s.particleCount), shakeModeName(s.shakeMode),
                  sphereStateName(s.sphere), s.sphereTranslucent ? "translucent" : "opaque",
                  colorModeName(s.colorMode),
                  s.water ? "water" : (s.waterAvailable ? "particles" : "particles (no water)"),
                  s.paused ? "PAUSED" : "running");
}

void formatOverlayHeading(const char* version, char* out, std::size_t size) {
    if (!out || size == 0)
        return;
    std::snprintf(out, size, "SPH fluid %s - H or F1 hides this", version ? version : "");
}

void copyDrawableText(const char* text, char* out, std::size_t size) {
    if (!out || size == 0)
        return;
    std::size_t n = 0;
    // Stopping at n + 1 < size keeps a byte for the terminator: a size of 4 copies at most 3
    // characters. A null text gives an empty string.
    for (; text && text[n] && n + 1 < size; ++n) {
        const auto c = static_cast<unsigned char>(text[n]);
        out[n] = (c >= 32 && c <= 126) ? char(c) : '?';
    }
    out[n] = '\0';
}
