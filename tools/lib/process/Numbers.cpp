// Strict number reading: std::from_chars for counts (which takes no sign, spaces or base
// prefixes), strtod for decimals after a check that only decimal notation is present, since the
// WebAssembly build's C++ library has no floating-point from_chars.
#include "tools/lib/process/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace process {

std::optional<std::uint64_t> parseCount(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<double> parseNonNegative(std::string_view text) {
    if (text.empty() || !(text.front() == '.' || (text.front() >= '0' && text.front() <= '9')))
        return std::nullopt;
    for (char c : text) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!allowed)
            return std::nullopt;
    }
    const std::string copy(text);  // strtod needs the terminating zero
    char* stop = nullptr;
    const double value = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace process
