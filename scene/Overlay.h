// The viewer's overlay: a translucent dark panel in the top-left corner of the picture with the
// program's state (OverlayText.h) and the key list (KeyHelp.h), and, for a short time, a
// one-line notice (such as a saved screenshot) at the bottom-left, shown whether the panel is or
// not. The glyphs are stb_easy_font's quads, built into one fixed array and drawn with the
// device's drawScreenQuads; nothing is allocated. With neither panel nor notice, nothing is drawn
// and no device call is made.
#pragma once

#include "gfx/GraphicsApi.h"
#include "scene/OverlayText.h"

// Builds the quads of the panel (when status is not null) and of the notice (when notice is
// not null or empty) and draws them in one call. Returns the number of quads drawn.
unsigned drawOverlay(gfx::Device* device, const OverlayStatus* status, const char* notice);
