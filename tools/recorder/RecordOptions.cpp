// Reads the recorder's command line: counts and sizes as decimal digits within their ranges, the
// output's kind from its name; anything else is refused with a message naming the fault.
#include "tools/recorder/RecordOptions.h"

#include <algorithm>
#include <cctype>

// Turns the argument list into a RecordOptions in one pass, then checks the options against each
// other. parseRecordOptions stores values as it meets them, with parseWhole and parseSize checking
// the numbers. The output path is classified after the loop, and the checks that depend on its
// kind follow. The first fault ends parsing with a message, and options may then be partly filled.
// nameOf later builds file names from the prefix, suffix and width that classifyOutput stored.
const char* const kRecordUsage =
    "usage: --frames N [--keys FILE] [--out NAME.mp4|DIR/|NAME%05d.png] [--every K] [--size WxH]";

namespace {

// With a lower limit above zero, a side of 0 stays free to mean that no size was given.
constexpr unsigned kMinSide = 16;
constexpr unsigned kMaxSide = 8192;

// Decimal digits only, at most 10 of them, within [minimum, maximum].
bool parseWhole(const std::string& text, std::uint64_t minimum, std::uint64_t maximum,
                std::uint64_t& value) {
    // Ten digits reach at most 9999999999, so the 64-bit sum below cannot overflow. Leading zeros
    // count towards the ten.
    if (text.empty() || text.size() > 10)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value >= minimum && value <= maximum;
}

bool endsWithNoCase(const std::string& text, const std::string& ending) {
    // Without this test the start position computed below would lie before the beginning of a
    // short text.
    if (text.size() < ending.size())
        return false;
    // ending is lower case; the text may be in any case.
    return std::equal(ending.begin(), ending.end(), text.end() - ending.size(),
                      [](char lower, char any) {
                          // tolower is undefined for negative values other than EOF, which a plain
                          // char outside ASCII may hold; hence the cast.
                          return std::tolower(static_cast<unsigned char>(any)) == lower;
                      });
}

// "prefix%0Nd suffix" or "prefix%d suffix" with no other '%'.
bool splitPattern(const std::string& path, PngNamePattern& pattern) {
    const std::size_t percent = path.find('%');
    if (percent == std::string::npos)
        return false;
    std::size_t at = percent + 1;
    int width = 0;
    if (at < path.size() && path[at] == '0') {
        ++at;
        const std::size_t digitsStart = at;
        while (at < path.size() && std::isdigit(static_cast<unsigned char>(path[at])))
            width = width * 10 + (path[at++] - '0');
        // Exactly one digit from 1 to 9 must follow the zero: "%05d" gives width 5, while "%0d",
        // "%00d" and "%010d" are refused.
        if (at == digitsStart || at - digitsStart > 1 || width == 0)
            return false;
    }
    // "%d" arrives here with width 0 and passes; "%5d" fails, because digits are read only after a
    // zero.
    if (at >= path.size() || path[at] != 'd')
        return false;
    // The search starts at the 'd', past the field's own '%', so only a second one is found.
    if (path.find('%', at) != std::string::npos)
        return false;
    // "shots/f%05d.png" becomes prefix "shots/f", suffix ".png" and width 5.
    pattern.prefix = path.substr(0, percent);
    pattern.suffix = path.substr(at + 1);
    pattern.width = width;
    return true;
}

bool classifyOutput(RecordOptions& options, std::string& error) {
    const std::string& path = options.outPath;
    if (path.empty()) {
        error = "--out needs a path";
        return false;
    }
    if (endsWithNoCase(path, ".mp4")) {
        if (path.find('%') != std::string::npos) {
            error = "an MP4 output name cannot hold a '%' field: \"" + path + "\"";
            return false;
        }
        options.kind = OutputKind::kMp4;
        return true;
    }
    // Tested before the pattern case, so a '%' in a directory name is plain text here.
    if (path.back() == '/') {
        options.kind = OutputKind::kPngSequence;
        options.pngDirectory = path;
        // The prefix is the whole path with its slash, so frame 1 in "shots/" is named
        // "shots/00001.png".
        options.pngNames = PngNamePattern{path, ".png", 5};
        return true;
    }
    if (path.find('%') != std::string::npos) {
        if (!endsWithNoCase(path, ".png") || !splitPattern(path, options.pngNames)) {
            error =
                "a PNG pattern takes one number field such as %05d (width 1 to 9) and ends in "
                ".png: \"" +
                path + "\"";
            return false;
        }
        const std::size_t slash = options.pngNames.prefix.rfind('/');
        // A slash after the field, as in "f%d/a.png", would put each frame in a different
        // directory, but pngDirectory holds just one.
        if (options.pngNames.suffix.find('/') != std::string::npos) {
            error = "the number field of a PNG pattern must be in the file name: \"" + path + "\"";
            return false;
        }
        // The prefix is the start of path, so the slash has the same position in both:
        // "shots/f%05d.png" gives "shots/".
        options.pngDirectory =
            slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
        options.kind = OutputKind::kPngSequence;
        return true;
    }
    error = "cannot tell what to write to \"" + path +
            "\": use NAME.mp4, a directory ending in / or a pattern such as NAME%05d.png";
    return false;
}

bool parseSize(const std::string& text, unsigned& width, unsigned& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    // Both sides are parsed into locals, so width and height change only when the whole text is
    // valid.
    std::uint64_t w = 0, h = 0;
    // The split is at the first 'x'; in "320x240x2" the second part is "240x2", which parseWhole
    // refuses.
    if (!parseWhole(text.substr(0, x), kMinSide, kMaxSide, w) ||
        !parseWhole(text.substr(x + 1), kMinSide, kMaxSide, h))
        return false;
    width = static_cast<unsigned>(w);
    height = static_cast<unsigned>(h);
    return true;
}

}  // namespace

std::string PngNamePattern::nameOf(std::uint64_t frameNumber) const {
    std::string digits = std::to_string(frameNumber);
    // The width is a minimum: with width 5, frame 7 gives "00007" and frame 123456 keeps its six
    // digits.
    if (digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return prefix + digits + suffix;
}

bool parseRecordOptions(const std::vector<std::string>& arguments, RecordOptions& options,
                        std::string& error) {
    options = RecordOptions{};
    // haveOut tells an empty --out value, which is refused, from a missing --out, which leaves the
    // kind at kNone.
    bool haveFrames = false, haveOut = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option != "--frames" && option != "--keys" && option != "--out" &&
            option != "--every" && option != "--size") {
            error = "unknown argument \"" + option + "\"; " + kRecordUsage;
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = option + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like, so "--out --size" sets the path to
        // "--size". When an option is repeated, the last value wins.
        const std::string& value = arguments[++i];
        if (option == "--frames") {
            if (!parseWhole(value, 1, 0xFFFFFFFFull, options.frames)) {
                error = "--frames needs a whole number from 1 to 4294967295";
                return false;
            }
            haveFrames = true;
        } else if (option == "--every") {
            if (!parseWhole(value, 1, 0xFFFFFFFFull, options.every)) {
                error = "--every needs a whole number from 1 to 4294967295";
                return false;
            }
        } else if (option == "--size") {
            if (!parseSize(value, options.outWidth, options.outHeight)) {
                error = "--size needs WxH with W and H from 16 to 8192, such as 320x240";
                return false;
            }
        } else if (option == "--keys") {
            if (value.empty()) {
                error = "--keys needs a file name";
                return false;
            }
            options.keysPath = value;
        } else {
            options.outPath = value;
            haveOut = true;
        }
    }
    if (!haveFrames) {
        error = "--frames N is required; " + std::string(kRecordUsage);
        return false;
    }
    if (haveOut && !classifyOutput(options, error))
        return false;
    // The first kept frame is number K, so 10 frames with --every 10 keep one picture and with
    // --every 11 none. Without an output the interval has no effect and is not checked.
    if (options.kind != OutputKind::kNone && options.every > options.frames) {
        error = "--every " + std::to_string(options.every) + " keeps none of " +
                std::to_string(options.frames) + " frames";
        return false;
    }
    // H.264 in 4:2:0 halves the colour planes in both directions.
    if (options.kind == OutputKind::kMp4 && options.outWidth != 0 &&
        (options.outWidth % 2 != 0 || options.outHeight % 2 != 0)) {
        error = "--size for an MP4 needs an even width and height";
        return false;
    }
    return true;
}
