// Soak run of a whole program (fluid_simd or fluid_scalar) on an X display: random key presses and
// holds drawn from a fixed seed (every key the program reads, several at once), left-button drags,
// wheel steps and window resizes, sent through XTest as a user would, then the close request a
// window manager sends (WM_DELETE_WINDOW). The run opens with 5 held for half a second (the
// largest block). Linux only (Xlib, XTest, /proc).
//
//   fluid_program_soak --program PATH [--seconds S] [--seed N] [--display :N] [--assets DIR]
//                      [--warmup S] [--rss-slack-kib K]
//
// Without --display it starts Xvfb on a free display of its own. The program runs in a fresh
// temporary directory holding copies of its textures (from --assets, else the program's own
// directory), so the screenshots it writes land there; the directory is removed at the end. The
// program gets FLUID_GL_ERRORS=1 and so reports its OpenGL error and frame counts at exit.
//
// Checks: the program keeps running and answers _NET_WM_PING within 10 s all along; its resident
// memory after the warm-up (60 s, or half of a run shorter than 90 s) never rises more than the
// slack (2048 KiB) above its reference (the higher of the checkpoints at the warm-up's end and
// 30 s later), all measured at checkpoints (every 30 s) where the window is back at 640 x 480 with
// no key down and a fresh block of 2744 particles (2 held), since the renderer's buffers follow the
// window's size and what is drawn; it reports no OpenGL error; it exits with code 0 within 30 s of
// the close request. Prints the figures; exit status 0 when every check held, 1 otherwise, 2 on bad
// arguments or when the run could not be set up.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Options {
    std::string program;
    std::string display;  // empty: start Xvfb
    std::string assets;   // empty: the program's directory
    double seconds = 90;
    double warmup = -1;  // negative: 60 s, or half the run when shorter
    std::uint64_t seed = 20261212;
    long rssSlackKiB = 2048;
};

bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !(v >= 0))
        return false;
    value = v;
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[i + 1];
        double number = 0;
        if (name == "--program") {
            options.program = value;
        } else if (name == "--display") {
            options.display = value;
        } else if (name == "--assets") {
            options.assets = value;
        } else if (name == "--seconds" && parseNumber(value, number) && number > 0) {
            options.seconds = number;
        } else if (name == "--warmup" && parseNumber(value, number)) {
            options.warmup = number;
        } else if (name == "--seed" && parseNumber(value, number)) {
            options.seed = static_cast<std::uint64_t>(number);
        } else if (name == "--rss-slack-kib" && parseNumber(value, number)) {
            options.rssSlackKiB = static_cast<long>(number);
        } else {
            return false;
        }
    }
    // The program starts in another working directory.
    if (!options.program.empty())
        options.program = fs::absolute(options.program).string();
    if (options.warmup < 0)
        options.warmup = options.seconds >= 90 ? 60.0 : options.seconds / 2;
    return !options.program.empty() && options.warmup < options.seconds;
}

// An Xvfb server on a free display number (the server picks it through -displayfd), stopped on
// destruction.
class VirtualDisplay {
public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return false;
        name_ = ":" + number;
        return true;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The program under test, started in its working directory with its output in files there.
class Program {
public:
    bool start(const Options& options, const std::string& display, const fs::path& directory) {
        pid_ = fork();
        if (pid_ != 0)
            return pid_ > 0;
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("FLUID_GL_ERRORS", "1", 1);
        execl(options.program.c_str(), options.program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ~Program() {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // True while the process has not exited; records its status once it has.
    bool running() {
        if (pid_ <= 0 || status_)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_)
            return true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    std::optional<int> status() const { return status_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Resident memory of a process in KiB from /proc, or -1 when it cannot be read.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's top-level window: the viewable child of the root whose _NET_WM_PID is pid.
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
            const long windowPid = *reinterpret_cast<long*>(data);
            XWindowAttributes attributes{};
            if (windowPid == pid && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
        }
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}

// Keys the program reads: the camera, the colourings, the simulation's controls and restarts,
// and the viewer keys (help, overlay, pause, single step, screenshot). Weights make screenshots
// and restarts rarer than camera moves.
struct SoakKey {
    KeySym symbol;
    const char* name;
    int weight;
};
constexpr SoakKey kKeys[] = {
    {XK_Left, "Left", 6},  {XK_Right, "Right", 6}, {XK_Up, "Up", 6},       {XK_Down, "Down", 6},
    {XK_Prior, "PgUp", 5}, {XK_Next, "PgDn", 5},   {XK_c, "C", 4},         {XK_x, "X", 4},
    {XK_s, "S", 4},        {XK_a, "A", 4},         {XK_space, "Space", 4}, {XK_z, "Z", 2},
    {XK_1, "1", 1},        {XK_2, "2", 1},         {XK_3, "3", 1},         {XK_4, "4", 1},
    {XK_5, "5", 1},        {XK_h, "H", 3},         {XK_F1, "F1", 3},       {XK_p, "P", 3},
    {XK_n, "N", 3},        {XK_F12, "F12", 1},
};

struct HeldKey {
    KeyCode code;
    Clock::time_point releaseAt;
};

struct Figures {
    std::uint64_t presses = 0;
    std::uint64_t drags = 0;
    std::uint64_t wheelSteps = 0;
    std::uint64_t resizes = 0;
    std::uint64_t pingsSent = 0;
    std::uint64_t pingsAnswered = 0;
    double longestPing = 0;  // seconds
    long firstRss = -1, peakRss = -1;
    std::vector<long> rssEveryTenSeconds;  // KiB, from the start of the run
    // Resident memory at the checkpoints (KiB): at the end of the warm-up, every 30 s after it
    // and at the end, each taken in the same state (see run()), so that the buffers of the
    // window's passing size and of the block's passing particle count do not count as growth.
    std::vector<long> checkpoints;
    long glErrors = -1, frames = -1;
    std::uintmax_t filesWritten = 0;
    std::optional<int> exitCode;
    bool pingsSupported = false;
    std::string failure;
};

// Drives the program's window: all input goes through XTest, so the X server delivers it as if
// it came from the keyboard and the mouse.
class Driver {
public:
    Driver(Display* display, Window window, std::uint64_t seed)
        : display_(display), window_(window), random_(seed) {
        wmProtocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(display, "_NET_WM_PING", False);
        deleteWindow_ = XInternAtom(display, "WM_DELETE_WINDOW", False);
        for (const SoakKey& key : kKeys) {
            codes_.push_back(XKeysymToKeycode(display, key.symbol));
            weights_.push_back(key.weight);
        }
        // A window manager's ping answer is sent to the root with the substructure masks.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }

    bool supportsPing() {
        Atom* protocols = nullptr;
        int count = 0;
        bool found = false;
        if (XGetWMProtocols(display_, window_, &protocols, &count)) {
            found = std::find(protocols, protocols + count, ping_) != protocols + count;
            XFree(protocols);
        }
        return found;
    }

    // One random action; returns how long to wait before the next.
    std::chrono::milliseconds act(Figures& figures) {
        releaseDueKeys();
        const int choice = std::uniform_int_distribution<int>(0, 99)(random_);
        if (choice < 70) {
            pressKey(figures);
        } else if (choice < 85) {
            drag(figures);
        } else if (choice < 97) {
            wheel(figures);
        } else {
            resize(figures);
        }
        XFlush(display_);
        return std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 60)(random_));
    }

    void holdKey(KeySym symbol, std::chrono::milliseconds duration, Figures& figures) {
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(duration);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
        ++figures.presses;
    }

    // Lets go of every key and gives the window its first size back, for a memory checkpoint.
    void restoreSize() {
        releaseAllKeys();
        XResizeWindow(display_, window_, 640, 480);
        XSync(display_, False);
    }

    void releaseAllKeys() {
        for (const HeldKey& held : held_)
            XTestFakeKeyEvent(display_, held.code, False, CurrentTime);
        held_.clear();
        XSync(display_, False);
    }

    void sendPing(std::uint64_t serial) { sendProtocol(ping_, static_cast<long>(serial)); }
    void sendClose() { sendProtocol(deleteWindow_, CurrentTime); }

    // Handles the events waiting; returns the serial of a ping answer seen, or 0.
    std::uint64_t pingAnswer() {
        std::uint64_t answered = 0;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == wmProtocols_ &&
                static_cast<Atom>(event.xclient.data.l[0]) == ping_ &&
                static_cast<Window>(event.xclient.data.l[2]) == window_)
                answered = static_cast<std::uint64_t>(event.xclient.data.l[1]);
        }
        return answered;
    }

private:
    void sendProtocol(Atom protocol, long time) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = wmProtocols_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(protocol);
        event.xclient.data.l[1] = time;
        event.xclient.data.l[2] = static_cast<long>(window_);
        XSendEvent(display_, window_, False, NoEventMask, &event);
        XFlush(display_);
    }

    void releaseDueKeys() {
        const auto now = Clock::now();
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->releaseAt <= now) {
                XTestFakeKeyEvent(display_, it->code, False, CurrentTime);
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void pressKey(Figures& figures) {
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
        held_.push_back({code, Clock::now() + std::chrono::milliseconds(holdMs)});
        ++figures.presses;
    }

    bool windowRect(int& x, int& y, int& width, int& height) {
        XWindowAttributes attributes{};
        Window child = 0;
        if (!XGetWindowAttributes(display_, window_, &attributes) ||
            !XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y,
                                   &child))
            return false;
        width = attributes.width;
        height = attributes.height;
        return width > 2 && height > 2;
    }

    void movePointerInside(int& px, int& py) {
        int x = 0, y = 0, width = 0, height = 0;
        if (!windowRect(x, y, width, height))
            return;
        px = x + std::uniform_int_distribution<int>(1, width - 2)(random_);
        py = y + std::uniform_int_distribution<int>(1, height - 2)(random_);
        XTestFakeMotionEvent(display_, -1, px, py, CurrentTime);
    }

    void drag(Figures& figures) {
        int px = 0, py = 0;
        movePointerInside(px, py);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        const int steps = std::uniform_int_distribution<int>(2, 12)(random_);
        std::uniform_int_distribution<int> delta(-40, 40);
        for (int i = 0; i < steps; ++i) {
            px += delta(random_);
            py += delta(random_);
            XTestFakeMotionEvent(display_, -1, px, py, CurrentTime);
            XFlush(display_);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        ++figures.drags;
    }

    void wheel(Figures& figures) {
        int px = 0, py = 0;
        movePointerInside(px, py);
        const unsigned int button = std::uniform_int_distribution<int>(0, 1)(random_) ? 4 : 5;
        const int clicks = std::uniform_int_distribution<int>(1, 4)(random_);
        for (int i = 0; i < clicks; ++i) {
            XTestFakeButtonEvent(display_, button, True, CurrentTime);
            XTestFakeButtonEvent(display_, button, False, CurrentTime);
        }
        figures.wheelSteps += static_cast<std::uint64_t>(clicks);
    }

    void resize(Figures& figures) {
        const unsigned int width = std::uniform_int_distribution<unsigned int>(200, 1000)(random_);
        const unsigned int height = std::uniform_int_distribution<unsigned int>(150, 800)(random_);
        XResizeWindow(display_, window_, width, height);
        ++figures.resizes;
    }

    Display* display_;
    Window window_;
    std::mt19937_64 random_;
    Atom wmProtocols_ = 0, ping_ = 0, deleteWindow_ = 0;
    std::vector<KeyCode> codes_;
    std::vector<int> weights_;
    std::vector<HeldKey> held_;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Copies the textures the program loads from its working directory.
bool prepareDirectory(const Options& options, fs::path& directory) {
    char pattern[] = "/tmp/fluid-program-soak-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    directory = pattern;
    const fs::path assets =
        options.assets.empty() ? fs::path(options.program).parent_path() : fs::path(options.assets);
    std::error_code error;
    for (const char* file : {"graph.bmp", "torvanine.dds"}) {
        fs::copy_file(assets / file, directory / file, error);
        if (error) {
            std::fprintf(stderr, "fluid_program_soak: cannot copy %s: %s\n",
                         (assets / file).c_str(), error.message().c_str());
            return false;
        }
    }
    return true;
}

// The report line the program writes at exit under FLUID_GL_ERRORS=1.
void readGlReport(const std::string& text, Figures& figures) {
    const std::size_t at = text.rfind("fluid: GL errors ");
    if (at == std::string::npos)
        return;
    long long errors = -1, frames = -1;
    if (std::sscanf(text.c_str() + at, "fluid: GL errors %lld, frames %lld", &errors, &frames) ==
        2) {
        figures.glErrors = static_cast<long>(errors);
        figures.frames = static_cast<long>(frames);
    }
}

void fail(Figures& figures, const std::string& why) {
    if (figures.failure.empty())
        figures.failure = why;
}

void run(const Options& options, Display* display, Program& program, Figures& figures) {
    const auto start = Clock::now();
    Window window = 0;
    while (!(window = findProgramWindow(display, program.pid()))) {
        if (!program.running())
            return fail(figures, "the program ended before showing its window, status " +
                                     std::to_string(program.status().value_or(-1)));
        if (secondsSince(start) > 60)
            return fail(figures, "no window of the program within 60 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    Driver driver(display, window, options.seed);
    figures.pingsSupported = driver.supportsPing();
    // The largest block first, so that the storage of all 9261 particles is in use (its pages
    // touched) well before the warm-up ends rather than whenever chance first presses 5.
    driver.holdKey(XK_5, std::chrono::milliseconds(500), figures);
    const auto driveStart = Clock::now();
    auto nextSample = driveStart;
    std::uint64_t sampleCount = 0;
    double nextCheckpoint = options.warmup;
    // Every checkpoint is taken in the same state: no key down, the window at 640 x 480 and a
    // fresh block of 2744 particles (2 held), whose frames the software renderer bins into
    // working memory of the same size each time. The lowest of three samples a second apart
    // leaves out what a single frame holds for a moment.
    const auto checkpoint = [&] {
        driver.restoreSize();
        driver.holdKey(XK_2, std::chrono::milliseconds(300), figures);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        long lowest = -1;
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const long rss = residentKiB(program.pid());
            lowest = lowest < 0 ? rss : std::min(lowest, rss);
        }
        figures.checkpoints.push_back(lowest);
    };
    auto nextPing = driveStart;
    std::uint64_t pingSerial = 0;
    // The ping waiting for its answer, when waiting is true.
    bool waiting = false;
    Clock::time_point pingSentAt;
    while (secondsSince(driveStart) < options.seconds) {
        if (!program.running())
            return fail(figures, "the program ended during the run");
        const auto now = Clock::now();
        if (now >= nextSample) {
            const long rss = residentKiB(program.pid());
            const double t = secondsSince(driveStart);
            if (figures.firstRss < 0)
                figures.firstRss = rss;
            if (sampleCount++ % 10 == 0)
                figures.rssEveryTenSeconds.push_back(rss);
            figures.peakRss = std::max(figures.peakRss, rss);
            nextSample += std::chrono::seconds(1);
            if (t >= nextCheckpoint) {
                checkpoint();
                nextCheckpoint += 30;
            }
        }
        // Drained on every turn, so that the root's other notifications do not pile up.
        const std::uint64_t answer = driver.pingAnswer();
        if (figures.pingsSupported) {
            if (waiting && answer == pingSerial) {
                figures.longestPing = std::max(figures.longestPing, secondsSince(pingSentAt));
                ++figures.pingsAnswered;
                waiting = false;
            }
            if (waiting && secondsSince(pingSentAt) > 10)
                return fail(figures, "a ping went unanswered for 10 s");
            if (!waiting && now >= nextPing) {
                driver.sendPing(++pingSerial);
                ++figures.pingsSent;
                pingSentAt = now;
                waiting = true;
                nextPing = now + std::chrono::seconds(2);
            }
        }
        std::this_thread::sleep_for(driver.act(figures));
    }
    checkpoint();
    // A last ping shows the program still answers before it is asked to close.
    if (figures.pingsSupported) {
        const auto wait = Clock::now();
        while (waiting && secondsSince(wait) < 10) {
            if (driver.pingAnswer() == pingSerial) {
                ++figures.pingsAnswered;
                waiting = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (waiting)
            return fail(figures, "the last ping went unanswered for 10 s");
    }

    driver.sendClose();
    const auto closeAt = Clock::now();
    while (program.running() && secondsSince(closeAt) < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    figures.exitCode = program.status();
    if (!figures.exitCode)
        return fail(figures, "the program did not end within 30 s of the close request");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: fluid_program_soak --program PATH [--seconds S] [--seed N] "
                     "[--display :N] [--assets DIR] [--warmup S] [--rss-slack-kib K]\n");
        return 2;
    }
    VirtualDisplay server;
    std::string displayName = options.display;
    if (displayName.empty()) {
        if (!server.start()) {
            std::fprintf(stderr, "fluid_program_soak: cannot start Xvfb\n");
            return 2;
        }
        displayName = server.name();
    }
    Display* display = XOpenDisplay(displayName.c_str());
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "fluid_program_soak: no display %s with XTest\n", displayName.c_str());
        return 2;
    }
    fs::path directory;
    if (!prepareDirectory(options, directory))
        return 2;

    Figures figures;
    {
        Program program;
        if (!program.start(options, displayName, directory)) {
            std::fprintf(stderr, "fluid_program_soak: cannot start %s\n", options.program.c_str());
            return 2;
        }
        run(options, display, program, figures);
    }
    XCloseDisplay(display);

    const std::string errors = readFile(directory / "stderr.txt");
    readGlReport(errors, figures);
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name != "graph.bmp" && name != "torvanine.dds" && name != "stdout.txt" &&
            name != "stderr.txt")
            ++figures.filesWritten;
    }
    fs::remove_all(directory, ignored);

    // Growth after the warm-up: the highest later checkpoint over the reference, the higher of
    // the first two checkpoints (the warm-up's end and 30 s on; the first alone in a run with
    // only one more). Taking the higher of two keeps a reference that happened to fall low in
    // the renderer's band of about 1.5 MiB from being read as growth.
    const std::vector<long>& marks = figures.checkpoints;
    const std::size_t referenceCount = marks.size() < 3 ? 1 : 2;
    const long reference =
        marks.empty() ? -1 : *std::max_element(marks.begin(), marks.begin() + referenceCount);
    const long drift =
        marks.size() < 2
            ? -1
            : *std::max_element(marks.begin() + referenceCount, marks.end()) - reference;
    if (figures.failure.empty()) {
        if (!figures.pingsSupported)
            fail(figures, "the window does not take _NET_WM_PING");
        else if (*figures.exitCode != 0)
            fail(figures, "exit code " + std::to_string(*figures.exitCode));
        else if (figures.glErrors < 0)
            fail(figures, "no OpenGL error report on stderr");
        else if (figures.glErrors > 0)
            fail(figures, std::to_string(figures.glErrors) + " OpenGL errors");
        else if (figures.checkpoints.size() < 2 || drift > options.rssSlackKiB)
            fail(figures, "resident memory grew after the warm-up");
    }

    std::printf("fluid_program_soak: %s seed %llu, %.0f s (warm-up %.0f s)\n",
                fs::path(options.program).filename().c_str(),
                static_cast<unsigned long long>(options.seed), options.seconds, options.warmup);
    std::printf(
        "  frames %ld, key presses %llu, drags %llu, wheel steps %llu, resizes %llu, "
        "files written %ju\n",
        figures.frames, static_cast<unsigned long long>(figures.presses),
        static_cast<unsigned long long>(figures.drags),
        static_cast<unsigned long long>(figures.wheelSteps),
        static_cast<unsigned long long>(figures.resizes), figures.filesWritten);
    std::printf("  pings answered %llu of %llu, longest %.3f s\n",
                static_cast<unsigned long long>(figures.pingsAnswered),
                static_cast<unsigned long long>(figures.pingsSent), figures.longestPing);
    std::printf(
        "  resident memory: first %ld KiB, peak %ld KiB; at the checkpoints (640 x 480, "
        "keys up) reference %ld KiB, drift after warm-up %ld KiB (slack %ld)\n",
        figures.firstRss, figures.peakRss, reference, drift, options.rssSlackKiB);
    std::printf("  resident memory every 10 s (KiB):");
    for (long rss : figures.rssEveryTenSeconds)
        std::printf(" %ld", rss);
    std::printf("\n  at the checkpoints (KiB):");
    for (long rss : marks)
        std::printf(" %ld", rss);
    std::printf("\n");
    std::printf("  GL errors %ld, exit code %d\n", figures.glErrors,
                figures.exitCode ? *figures.exitCode : -1);
    if (!figures.failure.empty()) {
        std::printf("FAILED: %s\n", figures.failure.c_str());
        if (!errors.empty())
            std::printf("program's stderr:\n%s", errors.c_str());
        return 1;
    }
    std::printf("passed\n");
    return 0;
}
