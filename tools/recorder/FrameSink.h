// Where recorded pictures go. A sink is opened once with the rendered size, takes the kept
// frames in order and is then either finished (the output appears under its final name) or
// abandoned (nothing it wrote is left behind). Pictures arrive as RGBA bytes, top row first; the
// alpha channel is ignored, as it is on screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/recorder/RecordOptions.h"

struct SinkError {
    std::string message;  // one line
    // True when the machine lacks something (an encoder); false for a path that cannot be
    // written, which is the user's to fix.
    bool missingSupport = false;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Prepares the output for pictures of width x height. Checks that the output can be
    // written, before any frame is rendered.
    virtual bool open(unsigned width, unsigned height, SinkError& error) = 0;
    // Adds the picture of frame frameNumber (counted from 1).
    virtual bool write(std::uint64_t frameNumber, const std::uint8_t* rgba, SinkError& error) = 0;
    // Completes the output under its final name.
    virtual bool finish(SinkError& error) = 0;
    // Removes whatever this sink wrote. Safe at any point, also after a failed call.
    virtual void abandon() = 0;
    // What was written, for the closing summary ("600 frames, 640x480 H.264, 2.1 MiB").
    virtual std::string summary() const = 0;
};

// The sink for options.kind (kMp4 or kPngSequence); null for kNone.
std::unique_ptr<FrameSink> makeFrameSink(const RecordOptions& options);
