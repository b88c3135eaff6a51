// The world failing around a running program: its window minimised for a minute, and the X
// server going away under it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "E2eSupport.h"
#include "tools/lib/process/Files.h"
#include "tools/lib/process/Poll.h"
#include "tools/lib/process/VirtualDisplay.h"

using namespace std::chrono_literals;

namespace {
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

struct Program {
    const char* name;
    const char* path;
};
const Program kPrograms[] = {{"simd", FLUID_SIMD_PROGRAM}, {"scalar", FLUID_SCALAR_PROGRAM}};

// Processor time (user and system, all threads) the process has used so far, in seconds.
double processorSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold spaces: state is
    // field 3, utime and stime fields 14 and 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n >= 14)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string programWindow(const std::string& display, process::ChildProcess& program) {
    std::string window;
    process::waitUntil(30s, [&] {
        window =
            e2e::runCommand(display, "xdotool search --onlyvisible --class sampleClass").output;
        while (!window.empty() && (window.back() == '\n' || window.back() == ' '))
            window.pop_back();
        return !window.empty() || !program.running();
    });
    return window;
}

int playWindowManager(const std::string& display, const std::string& arguments) {
    return e2e::runCommand(display, std::string(FLUID_PLAY_WINDOW_MANAGER) + " " + arguments)
        .exitCode;
}

class WorldFault : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        scratch_ = std::filesystem::temp_directory_path() /
                   ("fluid_world_" + std::to_string(getpid()) + "_" +
                    std::to_string(std::hash<std::string>{}(name)));
        std::filesystem::create_directories(scratch_);
    }
    void TearDown() override { std::filesystem::remove_all(scratch_); }

    process::ChildSetup setup(const std::string& display) const {
        process::ChildSetup s =
            e2e::programSetup(GetParam().path, scratch_.string(), display, stderrPath());
        // The program reads its assets from its own folder; the working directory is the test's.
        s.workingDirectory = std::filesystem::path(GetParam().path).parent_path().string();
        s.environment.push_back({"FLUID_GL_ERRORS", "1"});
        return s;
    }
    std::string stderrPath() const { return (scratch_ / "stderr.txt").string(); }

    std::filesystem::path scratch_;
};

// A minute minimised: no frame is drawn, so the processor is nearly idle (a loop that kept
// drawing uses a whole core), the window manager's pings are answered, and once restored the
// program draws again and closes normally.
TEST_P(WorldFault, MinimisedForAMinuteItSleepsAnswersPingsAndGoesOnWhenRestored) {
    process::VirtualDisplay display(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(display.running()) << "Xvfb could not be started";
    const std::string& d = display.name();
    process::ChildProcess program(setup(d));
    const std::string window = programWindow(d, program);
    ASSERT_FALSE(window.empty()) << process::readFile(stderrPath());
    std::this_thread::sleep_for(3s);

    ASSERT_EQ(playWindowManager(d, "iconify " + window), 0);
    ASSERT_TRUE(process::waitUntil(10s, [&] {
        return e2e::runCommand(d, "xwininfo -id " + window).output.find("IsUnMapped") !=
               std::string::npos;
    }));
    std::this_thread::sleep_for(1s);
    const double minimisedStart = processorSeconds(program.pid());
    int pingsAnswered = 0;
    for (int ping = 0; ping < 6; ++ping) {
        std::this_thread::sleep_for(8s);
        pingsAnswered += playWindowManager(d, "ping " + window + " 10") == 0 ? 1 : 0;
    }
    const double minimisedSeconds = processorSeconds(program.pid()) - minimisedStart;
    EXPECT_EQ(pingsAnswered, 6);
    EXPECT_LT(minimisedSeconds, 3.0) << "processor time while minimised for about a minute";
    std::printf("%s: processor time over about 60 s minimised: %.2f s\n", GetParam().name,
                minimisedSeconds);

    ASSERT_EQ(playWindowManager(d, "restore " + window), 0);
    // Drawing again uses the processor as it did before: half a second of it comes within a few
    // seconds on an idle machine, later on a busy one; a loop still asleep never gets there.
    const double restoredStart = processorSeconds(program.pid());
    EXPECT_TRUE(process::waitUntil(60s, [&] {
        return processorSeconds(program.pid()) - restoredStart > 0.5;
    })) << "no frames drawn after the window came back";
    EXPECT_TRUE(program.running());

    e2e::runCommand(d, std::string(FLUID_CLOSE_WINDOW_HELPER) + " " + window);
    const std::optional<int> status = program.waitForExit(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*status, 0);
    const std::string errors = process::readFile(stderrPath());
    EXPECT_NE(errors.find("fluid: GL errors 0, frames "), std::string::npos) << errors;
}

// The X server killed under the running program: it ends within 2 s with exit code 0 (no
// signal, no core dump) and says why in one line of its own.
TEST_P(WorldFault, XServerKilledEndsTheProgramWithOneLineAndExitCodeZero) {
    for (const int signalNumber : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signalNumber == SIGKILL ? "SIGKILL" : "SIGTERM");
        process::VirtualDisplay display(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(display.running()) << "Xvfb could not be started";
        process::ChildProcess program(setup(display.name()));
        ASSERT_FALSE(programWindow(display.name(), program).empty())
            << process::readFile(stderrPath());
        std::this_thread::sleep_for(2s);

        display.end(signalNumber);
        const std::optional<int> status = program.waitForExit(2s);
        ASSERT_TRUE(status.has_value()) << "still running 2 s after the X server ended";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(process::readFile(stderrPath()),
                  "window: the connection to the X server was lost (the server ended or the "
                  "display was closed); the program ends\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, WorldFault, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
