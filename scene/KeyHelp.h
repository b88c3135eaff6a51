// The program's keys and mouse actions, written once. The overlay draws its key list from this
// table; README.md, the manual page, the Windows README.txt and the web page's key table each
// describe the keys in their own words, and a test holds each of them to exactly these keys.
#pragma once

#include <span>

struct KeyHelp {
    // As the overlay's key column shows them, such as "C / X (held)".
    const char* keys;
    // What they do, as the overlay's second column says it.
    const char* action;
    // Each key or mouse action of the row by itself, ", " between them, as a document names it
    // when it gives the key a line of its own: "Up, Down, Left, Right", "drag".
    const char* names;
    // A word that every description of these keys uses, in any document, whatever else it says
    // ('|' between words that will do as well): "water" for W, "restart" for Z.
    const char* gist;
};

// The rows in the overlay's order.
std::span<const KeyHelp> keyHelp();

// The table's two columns as the overlay draws them, one line per row ('\n' between lines), so
// that they line up: the keys, and what each does.
extern const char* const kOverlayKeyColumn;
extern const char* const kOverlayActionColumn;
