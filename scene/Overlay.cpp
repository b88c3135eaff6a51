/*
 * Lays out the panel and the notice as coloured quads in one static array, then hands them to the
 * device in a single call. QuadBuilder appends rectangles and glyphs in drawing order, so each
 * background is added before its text. The text is formatted into static buffers first, because
 * its measured size decides the size of the panel. The shared buffers mean that only one overlay
 * can be built at a time.
 */
#include "scene/Overlay.h"

#include <cmath>
#include <cstring>

// The font's functions are static: each file that includes the header has its own copy.
#include <stb_easy_font.h>

#include "scene/KeyHelp.h"
#include "scene/Version.h"

namespace {
constexpr float kMargin = 8.0f;    // from the picture's edge to the panel
constexpr float kPadding = 6.0f;   // from the panel's edge to the text
constexpr float kLineHeight = 12;  // the font's line step
constexpr float kKeyColumnWidth = 78.0f;
constexpr float kBackBufferHeight = 480.0f;

constexpr unsigned char kPanelColor[4] = {0, 0, 0, 170};
constexpr unsigned char kTextColor[4] = {255, 255, 255, 255};
constexpr unsigned char kHeadingColor[4] = {255, 220, 90, 255};
constexpr unsigned char kKeyColor[4] = {150, 210, 255, 255};

// Every quad of one overlay; static, so that a frame allocates nothing.
gfx::ScreenVertex quads[gfx::kMaxScreenQuads * 4];
constexpr int kQuadBytes = 4 * int(sizeof(gfx::ScreenVertex));
// The font writes three floats and four colour bytes per vertex straight into the array, so
// ScreenVertex must match it in size.
static_assert(sizeof(gfx::ScreenVertex) == 16, "the layout stb_easy_font writes");

// Appends to the shared quads array from its start; a new builder overwrites what the previous one
// wrote. Quads beyond the array's capacity are dropped, not written.
class QuadBuilder {
public:
    unsigned count() const { return count_; }

    void rectangle(float x0, float y0, float x1, float y1, const unsigned char color[4]) {
        if (count_ >= gfx::kMaxScreenQuads)
            return;
        gfx::ScreenVertex* v = &quads[count_ * 4];
        const float xs[4] = {x0, x1, x1, x0};
        // With xs this walks round the rectangle's edge: (x0, y0), (x1, y0), (x1, y1), (x0, y1).
        const float ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            v[i] = gfx::ScreenVertex{xs[i], ys[i], 0.0f, {color[0], color[1], color[2], color[3]}};
        }
        ++count_;
    }
    // Text from (x, y), its lines kLineHeight apart.
    void text(float x, float y, const char* text, const unsigned char color[4]) {
        // The font takes the free space in bytes and leaves out quads that do not fit; it returns
        // the number of quads written, which keeps count_ within the array.
        const int room = int(gfx::kMaxScreenQuads - count_) * kQuadBytes;
        unsigned char c[4] = {color[0], color[1], color[2], color[3]};
        count_ += unsigned(
            stb_easy_font_print(x, y, const_cast<char*>(text), c, &quads[count_ * 4], room));
    }

private:
    unsigned count_ = 0;
};

float textWidth(const char* text) {
    return float(stb_easy_font_width(const_cast<char*>(text)));
}
float textHeight(const char* text) {
    return float(stb_easy_font_height(const_cast<char*>(text)));
}
}  // namespace

unsigned drawOverlay(gfx::Device* device, const OverlayStatus* status, const char* notice) {
    const bool hasNotice = notice && notice[0];
    if (!device || (!status && !hasNotice))
        return 0;
    QuadBuilder builder;
    if (status) {
        static char statusText[512];
        formatOverlayStatus(*status, statusText, sizeof statusText);
        static char heading[96];
        formatOverlayHeading(fluidVersion(), heading, sizeof heading);
        // Seven status lines are 84 high, so the keys start at 8 + 6 + 12 + 84 + 6 = 116.
        const float keysTop = kMargin + kPadding + kLineHeight + textHeight(statusText) + 6.0f;
        // The widest of the heading, the status and the two key columns side by side sets the
        // panel's width.
        const float width = std::fmax(std::fmax(textWidth(heading), textWidth(statusText)),
                                      kKeyColumnWidth + textWidth(kOverlayActionColumn));
        const float bottom = keysTop + textHeight(kOverlayKeyColumn) + kPadding;
        builder.rectangle(kMargin, kMargin, kMargin + 2 * kPadding + width, bottom, kPanelColor);
        const float x = kMargin + kPadding;
        builder.text(x, kMargin + kPadding, heading, kHeadingColor);
        builder.text(x, kMargin + kPadding + kLineHeight, statusText, kTextColor);
        builder.text(x, keysTop, kOverlayKeyColumn, kKeyColor);
        builder.text(x + kKeyColumnWidth, keysTop, kOverlayActionColumn, kTextColor);
    }
    if (hasNotice) {
        static char line[160];
        copyDrawableText(notice, line, sizeof line);
        // Measured up from the bottom edge: 480 - 8 - 12 - 12 = 448, which leaves room for one
        // line of text.
        const float top = kBackBufferHeight - kMargin - 2 * kPadding - kLineHeight;
        builder.rectangle(kMargin, top, kMargin + 2 * kPadding + textWidth(line),
                          kBackBufferHeight - kMargin, kPanelColor);
        builder.text(kMargin + kPadding, top + kPadding, line, kHeadingColor);
    }
    // The overlay opens a scene of its own, so it has to be called after the frame's endScene.
    device->beginScene();
    device->drawScreenQuads(quads, builder.count());
    device->endScene();
    return builder.count();
}
