// The recorder's command line:
//
//   fluid_record_<build> --frames N [--keys FILE] [--out PATH] [--every K] [--size WxH]
//
//   --frames N   frames to render (1 <= N <= 4294967295), one simulation step each
//   --keys FILE  key script held down frame by frame (tools/lib/harness/KeyScript.h); none: no
//                key is held
//   --out PATH   NAME.mp4 (H.264 video at 60 frames per second), DIR/ (PNG files DIR/00001.png
//                ...) or a pattern such as shots/f%05d.png; none: frames are rendered, not kept
//   --every K    keep only frames K, 2K, 3K ... (numbered from 1, the picture after frame 1)
//   --size WxH   scale the kept pictures to W x H (16..8192 each; even for MP4)
//
// Parsing is pure: it touches no file, so every answer can be tested as a table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class OutputKind { kNone, kMp4, kPngSequence };

// A PNG file name pattern split around its one number field, so that names are formed without
// handing the user's text to printf.
struct PngNamePattern {
    std::string prefix;
    std::string suffix;
    int width = 0;  // minimum digits, zero-padded
    std::string nameOf(std::uint64_t frameNumber) const;
};

struct RecordOptions {
    std::uint64_t frames = 0;
    std::string keysPath;  // empty: no key script
    std::string outPath;   // as given
    OutputKind kind = OutputKind::kNone;
    PngNamePattern pngNames;   // for kPngSequence
    std::string pngDirectory;  // the directory the PNG files go to ("." when the pattern has none)
    std::uint64_t every = 1;
    unsigned outWidth = 0;  // 0: the rendered size
    unsigned outHeight = 0;
};

// Parses argv[1..argc-1]. False with a one-line message (no program name, no newline) in error.
bool parseRecordOptions(const std::vector<std::string>& arguments, RecordOptions& options,
                        std::string& error);

// The usage line shown with argument errors.
extern const char* const kRecordUsage;
