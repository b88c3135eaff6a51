/*
 * Holds the key table and turns two of its fields into newline-separated strings during
 * compilation. One template measures a column, a second fills an array of exactly that size, and
 * the overlay gets plain pointers to the results. A changed row therefore reaches both columns
 * without further edits.
 */
#include "scene/KeyHelp.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace {
constexpr KeyHelp kRows[] = {
    {"arrows", "turn and tilt the view", "Up, Down, Left, Right", "turn|tilt"},
    {"PgUp / PgDn", "eye closer / farther", "Page Up, Page Down", "eye"},
    {"C / X (held)", "colour by velocity / density", "C, X", "colour"},
    {"W", "view: particles / water", "W", "water"},
    {"S", "shaking still, gentle, strong", "S", "shak"},
    {"Space", "sphere in / out", "Space", "sphere"},
    {"A", "sphere opaque / translucent", "A", "transparent|translucent"},
    {"Z (held)", "restart the block", "Z", "restart"},
    {"1 - 5 (held)", "restart with 1331 to 9261 particles", "1, 2, 3, 4, 5", "restart"},
    {"H / F1", "show / hide this overlay", "H, F1", "overlay"},
    {"P", "pause / run", "P", "pause"},
    {"N", "one frame while paused", "N", "paused"},
    {"F12", "save a screenshot (PNG)", "F12", "png"},
    {"mouse drag", "turn and tilt the view", "drag", "turn"},
    {"wheel", "zoom", "wheel", "eye|zoom"},
};

// One column of the table joined into one string at compile time, '\n' between the rows: the
// overlay draws it every frame and allocates nothing.
template <const char* KeyHelp::*Field>
constexpr std::size_t columnSize() {
    // Counts what joinColumn writes: rows "W" and "S" need 2 + 2 = 4 characters, "W\nS" and the
    // terminator. The two functions must change together.
    std::size_t size = 0;
    for (const KeyHelp& row : kRows) {
        for (const char* c = row.*Field; *c; ++c)
            ++size;
        ++size;  // the '\n' after the row, or the terminating '\0' after the last one
    }
    return size;
}

template <const char* KeyHelp::*Field>
constexpr std::array<char, columnSize<Field>()> joinColumn() {
    std::array<char, columnSize<Field>()> out{};
    std::size_t n = 0;
    for (const KeyHelp& row : kRows) {
        // A separator goes before each row but the first; n is still 0 there, and the first row's
        // text is not empty.
        if (n > 0)
            out[n++] = '\n';
        for (const char* c = row.*Field; *c; ++c)
            out[n++] = *c;
    }
    out[n] = '\0';
    return out;
}

constexpr auto kKeyColumn = joinColumn<&KeyHelp::keys>();
constexpr auto kActionColumn = joinColumn<&KeyHelp::action>();
}  // namespace

std::span<const KeyHelp> keyHelp() {
    return {kRows, std::size(kRows)};
}

// The arrays have static storage, so these pointers stay valid for the whole run.
const char* const kOverlayKeyColumn = kKeyColumn.data();
const char* const kOverlayActionColumn = kActionColumn.data();
