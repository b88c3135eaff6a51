/*
 * Ties the key, the on/off state and the targets together: a failed make or a lack of memory ends
 * in fail, which releases the targets and so makes the view unavailable.
 */
#include "scene/WaterView.h"

#include <cstdio>
#include <new>

#include "gfx/Render.h"
#include "scene/WaterPasses.h"

WaterView waterView;

void WaterView::fail(const char* what) {
    if (!reported_)
        std::fprintf(stderr, "water view unavailable (W does nothing): %s\n", what);
    reported_ = true;
    releaseGraphics();
}

bool WaterView::createGraphics() {
    // Out of memory while the view is made is one more reason for it to be unavailable.
    try {
        return makeGraphics();
    } catch (const std::bad_alloc&) {
        fail("out of memory");
        return false;
    }
}

bool WaterView::makeGraphics() {
    releaseGraphics();
    // Returns without fail, so a missing device prints nothing and leaves the one message unspent.
    if (!render.device)
        return false;
    char reason[512];
    if (!targets_.make(render.device, reason, sizeof reason)) {
        fail(reason);
        return false;
    }
    return true;
}

void WaterView::releaseGraphics() {
    targets_.release();
}

void WaterView::readKey() {
    // The press is read first; placed after available() it would go unread while the view is
    // unavailable.
    if (key_.pressed() && available())
        shown_ = !shown_;
}

void WaterView::drawFrame(const FrameMatrices& m, gfx::Texture* obstacleTexture) {
    drawWaterFrame(targets_, m, obstacleTexture);
}
