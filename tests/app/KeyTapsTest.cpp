// The rule every platform's keyboard follows between two frames, as a table of event streams:
// what each frame sees of one key. The platform's own live state is modelled as "down from a
// press to its release"; auto-repeats arrive as presses of a key already down and are not noted,
// as the platform layers leave them out.
#include <gtest/gtest.h>

#include <string>

#include "app/KeyTaps.h"
#include "fluid/KeyState.h"

namespace {

constexpr int kKey = vk::kH;

// Plays a stream of events, one character each: 'p' press, 'r' release, 'a' auto-repeat, '|' a
// frame (which reads the key, then ends). Returns what the frames saw: 'H' held, '.' released.
std::string framesSeen(const std::string& events) {
    KeyTaps taps;
    bool liveDown = false;
    std::string seen;
    for (const char event : events) {
        switch (event) {
            case 'p':
                liveDown = true;
                taps.press(kKey);
                break;
            case 'r':
                liveDown = false;
                break;
            case 'a':
                break;
            case '|': {
                const std::int16_t state = taps.state(kKey, liveDown ? kKeyDownState : 0);
                seen += keyIsDown(state) ? 'H' : '.';
                taps.frameDone();
                break;
            }
            default:
                ADD_FAILURE() << "unknown event " << event;
        }
    }
    return seen;
}

struct Case {
    const char* name;
    const char* events;
    const char* seen;
};

const Case kCases[] = {
    {"no key", "|||", "..."},
    {"tap within a frame: held for that one frame", "|pr||", ".H."},
    {"tap across a frame boundary: as polling sees it", "|p|r||", ".H.."},
    {"two taps within one frame: one press", "|prpr||", ".H."},
    {"press held for several frames: held in each, as polling sees it", "|p|||r||", ".HHH.."},
    {"held key released and pressed again within a frame: stays held", "p|rp|r|", "HH."},
    {"auto-repeats of a held key add no frame after the release", "p|aa|ar|", "HH."},
    {"a tap in each interval: held in each frame", "pr|pr|pr|", "HHH"},
    {"press in one interval, release and tap in the next", "p|rpr||", "HH."},
};

TEST(KeyTaps, EachFrameSeesWhatTheEventsSinceTheLastOneMean) {
    for (const Case& c : kCases)
        EXPECT_EQ(framesSeen(c.events), c.seen) << c.name << ": events " << c.events;
}

TEST(KeyTaps, PressesOfOneKeyLeaveTheOthersAndTheLiveStateAlone) {
    KeyTaps taps;
    taps.press(vk::kS);
    EXPECT_EQ(taps.state(vk::kS, 0), kKeyDownState);
    EXPECT_EQ(taps.state(vk::kSpace, 0), 0);
    // The platform's other bits (Windows' sign and toggle bits) pass through unchanged.
    EXPECT_EQ(taps.state(vk::kSpace, static_cast<std::int16_t>(0x8081)),
              static_cast<std::int16_t>(0x8081));
    EXPECT_EQ(taps.state(vk::kS, 0x01), 0x81);
    taps.frameDone();
    EXPECT_EQ(taps.state(vk::kS, 0), 0);
}

TEST(KeyTaps, CodesOutsideTheTableAreIgnored) {
    KeyTaps taps;
    for (const int code : {-1, 0, 256, 100000})
        taps.press(code);
    for (const int code : {-1, 0, 256, 100000})
        EXPECT_EQ(taps.state(code, 0), 0) << code;
}

}  // namespace
