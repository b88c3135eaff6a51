// The overlay's words: the state of the program told in short English lines (the key list is
// scene/KeyHelp.h's).
// Pure functions of their arguments, writing into the caller's fixed buffers (nothing is
// allocated), so a frame can call them.
#pragma once

#include <cstddef>
#include <cstdint>

// Where the sphere is in its life, from the user's request and the sphere's own state.
enum class SphereState { kOff, kGrowing, kOn, kShrinking };

// Requested (Space) and not yet near its full radius: growing; requested: on; no longer
// requested but still in the water: shrinking; otherwise off.
SphereState sphereState(bool requested, bool active, float radius);
const char* sphereStateName(SphereState state);
// "still", "gentle", "strong" (anything else: "unknown").
const char* shakeModeName(std::uint32_t shakeMode);
// The colouring by colour mode: 0, 1, 2 (anything else: "unknown").
const char* colorModeName(std::int32_t colorMode);

struct OverlayStatus {
    double framesPerSecond = 0.0;  // 0 while not yet measured
    double frameMilliseconds = 0.0;
    double stepMilliseconds = 0.0;
    std::uint32_t particleCount = 0;
    std::uint32_t shakeMode = 0;
    SphereState sphere = SphereState::kOff;
    bool sphereTranslucent = false;
    std::int32_t colorMode = 0;
    bool paused = false;
    bool water = false;          // the water view is shown
    bool waterAvailable = true;  // false when its effect or targets could not be had
};

// The status lines, '\n' between them, into out (size bytes, always terminated).
void formatOverlayStatus(const OverlayStatus& status, char* out, std::size_t size);

// The panel's title line: the program's name and version, and how to hide the panel.
void formatOverlayHeading(const char* version, char* out, std::size_t size);

// Copies text into out (size bytes, always terminated), with every character the overlay's font
// cannot draw (outside printable ASCII, such as a localised error text) replaced by '?'.
void copyDrawableText(const char* text, char* out, std::size_t size);
