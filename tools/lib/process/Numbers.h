// Strict reading of numbers given on a command line: the whole text must be the number, so that
// a slip such as "1O", "5s", "-3" or " 7" is refused rather than read as part of a number (or, for
// "-3" as an unsigned count, wrapped around to a huge one).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace process {

// Decimal digits only (no sign, no spaces, no exponent), within the range of 64 bits.
std::optional<std::uint64_t> parseCount(std::string_view text);

// A finite number >= 0 in decimal notation, with an optional fraction and exponent ("90",
// "0.5", "1e3"). No sign in front, no spaces, no "inf" or "nan", no hexadecimal.
std::optional<double> parseNonNegative(std::string_view text);

}  // namespace process
