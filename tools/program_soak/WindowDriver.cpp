// XTest and Xlib calls of the soak's window driver. Every random choice (which action, which key,
// how long, where, how far) is drawn from the one generator seeded by the soak's --seed.
#include "tools/program_soak/WindowDriver.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace soak {

namespace {

using Clock = std::chrono::steady_clock;

// Keys the program reads: the camera, the colourings, the simulation's controls and restarts,
// and the viewer keys (help, overlay, pause, single step, screenshot). Weights make screenshots
// and restarts rarer than camera moves.
struct SoakKey {
    KeySym symbol;
    const char* name;
    // Relative share, not a percentage: the weights add up to 77, so Left is drawn 6 times in 77
    // and F12 once.
    int weight;
};
constexpr SoakKey kKeys[] = {
    {XK_Left, "Left", 6},  {XK_Right, "Right", 6}, {XK_Up, "Up", 6},       {XK_Down, "Down", 6},
    {XK_Prior, "PgUp", 5}, {XK_Next, "PgDn", 5},   {XK_c, "C", 4},         {XK_x, "X", 4},
    {XK_s, "S", 4},        {XK_a, "A", 4},         {XK_space, "Space", 4}, {XK_z, "Z", 2},
    {XK_1, "1", 1},        {XK_2, "2", 1},         {XK_3, "3", 1},         {XK_4, "4", 1},
    {XK_5, "5", 1},        {XK_h, "H", 3},         {XK_F1, "F1", 3},       {XK_p, "P", 3},
    {XK_n, "N", 3},        {XK_F12, "F12", 1},     {XK_w, "W", 3},
};

}  // namespace

// Walks only the direct children of the root, so a window that a window manager has put inside a
// frame of its own is not matched. Children come in stacking order from the bottom, and the first
// match ends the search.
Window findProgramWindow(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data && items == 1 && format == 32) {
            // Xlib hands over format 32 properties as an array of long, even where long has 64
            // bits, so the value must be read through a long pointer.
            const long windowPid = *reinterpret_cast<long*>(data);
            XWindowAttributes attributes{};
            if (windowPid == pid && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
        }
        // The buffer can be allocated even when the checks above turned the property down, so it
        // is freed outside that branch.
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}

WindowDriver::WindowDriver(Display* display, Window window, std::uint64_t seed)
    : display_(display), window_(window), random_(seed), ping_(display, window) {
    deleteWindow_ = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // codes_ and weights_ grow in step, so one drawn index fits both. A symbol the keyboard lacks
    // gives code 0, which is kept to hold the indexes aligned and is skipped in pressKey.
    for (const SoakKey& key : kKeys) {
        codes_.push_back(XKeysymToKeycode(display, key.symbol));
        weights_.push_back(key.weight);
    }
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the focus request, so that the key events sent later go
    // to this window.
    XSync(display, False);
}

bool WindowDriver::supportsPing() {
    return ping_.supported();
}

// Splits a draw from 0 to 99 into 70% keys, 15% drags, 12% wheel and 3% resizes: 84 drags, 85
// turns the wheel, 97 resizes. Held keys are let go only when act or releaseAllKeys runs, so the
// caller has to keep calling for holds to end on time.
std::chrono::milliseconds WindowDriver::act(InputCounts& counts) {
    releaseDueKeys();
    const int choice = std::uniform_int_distribution<int>(0, 99)(random_);
    if (choice < 70) {
        pressKey(counts);
    } else if (choice < 85) {
        drag(counts);
    } else if (choice < 97) {
        wheel(counts);
    } else {
        resize(counts);
    }
    XFlush(display_);
    return std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 60)(random_));
}

// Blocks for the whole duration and does not enter the key in held_, so releaseAllKeys knows
// nothing of it. The sync before the sleep makes the server handle the press first, so that the
// hold is not shortened by buffering.
void WindowDriver::holdKey(KeySym symbol, std::chrono::milliseconds duration, InputCounts& counts) {
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(duration);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
    ++counts.presses;
}

void WindowDriver::restoreSize() {
    // Keys go up before the resize, so no held key keeps acting on the program after the size is
    // restored.
    releaseAllKeys();
    XResizeWindow(display_, window_, 640, 480);
    XSync(display_, False);
}

void WindowDriver::releaseAllKeys() {
    for (const HeldKey& held : held_)
        XTestFakeKeyEvent(display_, held.code, False, CurrentTime);
    held_.clear();
    XSync(display_, False);
}

void WindowDriver::sendPing(std::uint64_t serial) {
    ping_.send(static_cast<long>(serial));
}

void WindowDriver::sendClose() {
    // Only asks the program to close, as a window manager would; the window is not destroyed from
    // here. The value field carries a time for this protocol instead of a serial.
    x11::sendWmProtocol(display_, window_, deleteWindow_, CurrentTime);
}

// Empties the whole queue without blocking and keeps the last answer found. Since 0 stands for no
// answer, serials need to start at 1 to be told apart.
std::uint64_t WindowDriver::pingAnswer() {
    std::uint64_t answered = 0;
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (const std::optional<long> serial = ping_.answerIn(event))
            answered = static_cast<std::uint64_t>(*serial);
    }
    return answered;
}

void WindowDriver::releaseDueKeys() {
    const auto now = Clock::now();
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->releaseAt <= now) {
            XTestFakeKeyEvent(display_, it->code, False, CurrentTime);
            // erase returns the element after the removed one, so the iterator moves on only in
            // the other branch.
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

// A turn can pass without a press: when four keys are held, when the key drawn has no code, or
// when it is already down. presses then stays as it was.
void WindowDriver::pressKey(InputCounts& counts) {
    // At most four keys down together.
    if (held_.size() >= 4)
        return;
    std::discrete_distribution<std::size_t> pick(weights_.begin(), weights_.end());
    const KeyCode code = codes_[pick(random_)];
    if (code == 0 || std::any_of(held_.begin(), held_.end(),
                                 [code](const HeldKey& h) { return h.code == code; }))
        return;
    // Mostly taps of a frame or a few, now and then a hold of up to two seconds.
    const int holdMs = std::uniform_int_distribution<int>(0, 9)(random_) < 8
                           ? std::uniform_int_distribution<int>(10, 150)(random_)
                           : std::uniform_int_distribution<int>(150, 2000)(random_);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    // The press returns at once; releaseDueKeys sends the matching release when this time has
    // passed.
    held_.push_back({code, Clock::now() + std::chrono::milliseconds(holdMs)});
    ++counts.presses;
}

// Gives the window's upper left corner in root coordinates, which the fake pointer motions need,
// and its current size.
bool WindowDriver::windowRect(int& x, int& y, int& width, int& height) {
    XWindowAttributes attributes{};
    Window child = 0;
    if (!XGetWindowAttributes(display_, window_, &attributes) ||
        !XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y,
                               &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    // Keeps the range 1 to size - 2 in movePointerInside from being empty: a width of 3 leaves
    // just 1, a width of 2 would leave nothing.
    return width > 2 && height > 2;
}

void WindowDriver::movePointerInside(int& px, int& py) {
    int x = 0, y = 0, width = 0, height = 0;
    if (!windowRect(x, y, width, height))
        return;
    // Stays one pixel clear of the edges: a 640 wide window at x = 100 gives 101 to 738.
    px = x + std::uniform_int_distribution<int>(1, width - 2)(random_);
    py = y + std::uniform_int_distribution<int>(1, height - 2)(random_);
    XTestFakeMotionEvent(display_, -1, px, py, CurrentTime);
}

void WindowDriver::drag(InputCounts& counts) {
    int px = 0, py = 0;
    movePointerInside(px, py);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    const int steps = std::uniform_int_distribution<int>(2, 12)(random_);
    std::uniform_int_distribution<int> delta(-40, 40);
    // The offsets add up and are not clamped, so 12 steps of 40 can carry the pointer 480 pixels
    // along an axis and out of the window. The flush and the pause spread the motions over time,
    // so the program sees a movement and not one burst.
    for (int i = 0; i < steps; ++i) {
        px += delta(random_);
        py += delta(random_);
        XTestFakeMotionEvent(display_, -1, px, py, CurrentTime);
        XFlush(display_);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    ++counts.drags;
}

void WindowDriver::wheel(InputCounts& counts) {
    int px = 0, py = 0;
    movePointerInside(px, py);
    // X reports the wheel as buttons 4 (up) and 5 (down), with one press and release for each
    // step.
    const unsigned int button = std::uniform_int_distribution<int>(0, 1)(random_) ? 4 : 5;
    const int clicks = std::uniform_int_distribution<int>(1, 4)(random_);
    for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
    }
    counts.wheelSteps += static_cast<std::uint64_t>(clicks);
}

void WindowDriver::resize(InputCounts& counts) {
    const unsigned int width = std::uniform_int_distribution<unsigned int>(200, 1000)(random_);
    const unsigned int height = std::uniform_int_distribution<unsigned int>(150, 800)(random_);
    // Only a request: later actions ask the server for the size through windowRect and do not rely
    // on these numbers.
    XResizeWindow(display_, window_, width, height);
    ++counts.resizes;
}

}  // namespace soak
