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
//
// This file holds the options, the run's schedule (warm-up, samples, checkpoints, pings, close)
// and the checks. The input it sends is in program_soak/WindowDriver; Xvfb, the program's process
// and the /proc figures come from tools/lib/process, shared with the end-to-end tests.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/lib/process/ChildProcess.h"
#include "tools/lib/process/Files.h"
#include "tools/lib/process/Numbers.h"
#include "tools/lib/process/ProcStatus.h"
#include "tools/lib/process/VirtualDisplay.h"
#include "tools/program_soak/WindowDriver.h"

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

// Seconds are non-negative decimals, the seed and the slack whole numbers.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[i + 1];
        const std::optional<double> number = process::parseNonNegative(value);
        const std::optional<std::uint64_t> count = process::parseCount(value);
        if (name == "--program") {
            options.program = value;
        } else if (name == "--display") {
            options.display = value;
        } else if (name == "--assets") {
            options.assets = value;
        } else if (name == "--seconds" && number && *number > 0) {
            options.seconds = *number;
        } else if (name == "--warmup" && number) {
            options.warmup = *number;
        } else if (name == "--seed" && count) {
            options.seed = *count;
        } else if (name == "--rss-slack-kib" && count && *count <= LONG_MAX) {
            options.rssSlackKiB = static_cast<long>(*count);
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

struct Figures {
    soak::InputCounts input;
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

// The program runs in the directory with its output in files there (its stderr is read at the
// end); FLUID_GL_ERRORS=1 makes it report its OpenGL error and frame counts at exit.
process::ChildSetup programSetup(const Options& options, const std::string& display,
                                 const fs::path& directory) {
    process::ChildSetup setup;
    setup.program = options.program;
    setup.workingDirectory = directory.string();
    setup.stdoutPath = "stdout.txt";
    setup.stderrPath = "stderr.txt";
    setup.environment = {{"DISPLAY", display}, {"FLUID_GL_ERRORS", "1"}};
    return setup;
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

void run(const Options& options, Display* display, process::ChildProcess& program,
         Figures& figures) {
    const auto start = Clock::now();
    Window window = 0;
    while (!(window = soak::findProgramWindow(display, program.pid()))) {
        if (!program.running())
            return fail(figures, "the program ended before showing its window, status " +
                                     std::to_string(program.status().value_or(-1)));
        if (secondsSince(start) > 60)
            return fail(figures, "no window of the program within 60 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    soak::WindowDriver driver(display, window, options.seed);
    figures.pingsSupported = driver.supportsPing();
    // The largest block first, so that the storage of all 9261 particles is in use (its pages
    // touched) well before the warm-up ends rather than whenever chance first presses 5.
    driver.holdKey(XK_5, std::chrono::milliseconds(500), figures.input);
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
        driver.holdKey(XK_2, std::chrono::milliseconds(300), figures.input);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        long lowest = -1;
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const long rss = process::residentKiB(program.pid());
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
            const long rss = process::residentKiB(program.pid());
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
        std::this_thread::sleep_for(driver.act(figures.input));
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
    figures.exitCode = program.waitForExit(std::chrono::seconds(30));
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
    // Xvfb only when no display is given; stopped when main returns.
    std::optional<process::VirtualDisplay> server;
    std::string displayName = options.display;
    if (displayName.empty()) {
        server.emplace(1280, 1024);
        if (!server->running()) {
            std::fprintf(stderr, "fluid_program_soak: cannot start Xvfb\n");
            return 2;
        }
        displayName = server->name();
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
        process::ChildProcess program(programSetup(options, displayName, directory));
        if (!program.started()) {
            std::fprintf(stderr, "fluid_program_soak: cannot start %s\n", options.program.c_str());
            return 2;
        }
        run(options, display, program, figures);
    }
    XCloseDisplay(display);

    const std::string errors = process::readFile(directory / "stderr.txt");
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
        figures.frames, static_cast<unsigned long long>(figures.input.presses),
        static_cast<unsigned long long>(figures.input.drags),
        static_cast<unsigned long long>(figures.input.wheelSteps),
        static_cast<unsigned long long>(figures.input.resizes), figures.filesWritten);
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