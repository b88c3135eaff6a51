// The process support of the end-to-end tests and the soak tools (tools/lib/process): which
// command-line numbers are taken and which refused, files read back byte for byte, children
// started with their directory, environment and output files and reported with the right exit
// status, never left running, and a process's resident memory read from /proc.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tools/lib/process/ChildProcess.h"
#include "tools/lib/process/Files.h"
#include "tools/lib/process/Numbers.h"
#include "tools/lib/process/ProcStatus.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A fresh directory of its own for every test, removed afterwards.
class ProcessSupport : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fluid-process-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = fs::canonical(pattern);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    // A child running a shell script, its output discarded.
    static process::ChildSetup shell(const std::string& script) {
        process::ChildSetup setup;
        setup.program = "/bin/sh";
        setup.arguments = {"-c", script};
        return setup;
    }

    fs::path directory_;
};

TEST(Numbers, CountsAreDecimalDigitsAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"20261212", 20261212},
        {"007", 7},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", std::nullopt},  // one past 64 bits
        {"", std::nullopt},
        {"-1", std::nullopt},  // would wrap to 2^64 - 1 through strtoull
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(process::parseCount(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Numbers, NonNegativeNumbersAreFiniteDecimals) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"90", 90.0},
        {"0.5", 0.5},
        {".25", 0.25},
        {"1e3", 1000.0},
        {"2.5E-1", 0.25},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"5s", std::nullopt},
        {"1e", std::nullopt},
        {"1..2", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},  // beyond double: infinite
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(process::parseNonNegative(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(ProcessSupport, ReadFileGivesEveryByteBack) {
    const std::string bytes("line\r\nzero \0 byte \xff end", 23);
    std::ofstream(directory_ / "bytes", std::ios::binary) << bytes;
    EXPECT_EQ(process::readFile(directory_ / "bytes"), bytes);
    EXPECT_EQ(process::readFile(directory_ / "missing"), "");
}

TEST_F(ProcessSupport, ChildRunsInItsDirectoryWithItsEnvironmentAndOutputFiles) {
    setenv("FLUID_PROCESS_TEST_REMOVED", "inherited", 1);
    setenv("FLUID_PROCESS_TEST_KEPT", "inherited", 1);
    process::ChildSetup setup = shell(
        "pwd; printf '%s|%s|%s' \"$FLUID_PROCESS_TEST_SET\" "
        "\"${FLUID_PROCESS_TEST_REMOVED-removed}\" \"$FLUID_PROCESS_TEST_KEPT\" >&2; exit 3");
    setup.workingDirectory = directory_.string();
    setup.environment = {{"FLUID_PROCESS_TEST_SET", "set"},
                         {"FLUID_PROCESS_TEST_REMOVED", std::nullopt}};
    setup.stdoutPath = "out.txt";  // relative: lands in the working directory
    setup.stderrPath = (directory_ / "err.txt").string();
    process::ChildProcess child(setup);
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.waitForExit(10s), 3);
    EXPECT_EQ(process::readFile(directory_ / "out.txt"), directory_.string() + "\n");
    EXPECT_EQ(process::readFile(directory_ / "err.txt"), "set|removed|inherited");
    // The parent's own environment is untouched.
    EXPECT_STREQ(std::getenv("FLUID_PROCESS_TEST_REMOVED"), "inherited");
    unsetenv("FLUID_PROCESS_TEST_REMOVED");
    unsetenv("FLUID_PROCESS_TEST_KEPT");
}

TEST_F(ProcessSupport, ExitStatusIsTheCodeOrTheSignalAndSetupFailuresSayCannotStart) {
    struct Case {
        const char* name;
        process::ChildSetup setup;
        int expected;
    };
    process::ChildSetup missingProgram = shell("exit 0");
    missingProgram.program = (directory_ / "no-such-program").string();
    process::ChildSetup missingDirectory = shell("exit 0");
    missingDirectory.workingDirectory = (directory_ / "no-such-folder").string();
    process::ChildSetup unwritableOutput = shell("exit 0");
    unwritableOutput.stderrPath = (directory_ / "no-such-folder" / "err.txt").string();
    const Case cases[] = {
        {"exit 0", shell("exit 0"), 0},
        {"exit 5", shell("exit 5"), 5},
        {"SIGTERM", shell("kill -TERM $$"), 128 + SIGTERM},
        {"SIGKILL", shell("kill -KILL $$"), 128 + SIGKILL},
        {"missing program", missingProgram, process::kCannotStart},
        {"missing working directory", missingDirectory, process::kCannotStart},
        {"output file in a missing folder", unwritableOutput, process::kCannotStart},
    };
    for (const Case& c : cases) {
        process::ChildProcess child(c.setup);
        EXPECT_EQ(child.waitForExit(10s), c.expected) << c.name;
        EXPECT_FALSE(child.running()) << c.name;
        EXPECT_EQ(child.status(), c.expected) << c.name;
    }
}

TEST_F(ProcessSupport, ChildStillRunningAtTheTimeoutIsKilledWithItsOwner) {
    pid_t pid = -1;
    {
        process::ChildProcess child(shell("exec sleep 60"));
        pid = child.pid();
        EXPECT_EQ(child.waitForExit(300ms), std::nullopt);
        EXPECT_TRUE(child.running());
        EXPECT_EQ(kill(pid, 0), 0);
    }
    // Killed and reaped: not even a zombie is left under that pid.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(ProcessSupport, SignalEndsTheChildAndWaitReportsIt) {
    process::ChildProcess child(shell("exec sleep 60"));
    ASSERT_TRUE(child.running());
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(), 128 + SIGINT);
    // Once ended, further signals and waits change nothing.
    child.signal(SIGKILL);
    EXPECT_EQ(child.wait(), 128 + SIGINT);
}

TEST(Command, CapturesAllOfStandardOutputAndTheExitCode) {
    // More than one read's worth, so that the output is gathered across reads.
    const process::CommandResult big = process::runCommand("head -c 10000 /dev/zero | tr '\\0' x");
    EXPECT_EQ(big.exitCode, 0);
    EXPECT_EQ(big.output, std::string(10000, 'x'));
    const process::CommandResult failing = process::runCommand("printf partial; exit 4");
    EXPECT_EQ(failing.exitCode, 4);
    EXPECT_EQ(failing.output, "partial");
}

TEST(ProcStatus, ResidentMemoryFollowsWhatTheProcessTouches) {
    const long before = process::residentKiB(getpid());
    ASSERT_GT(before, 0);
    // 32 MiB written page by page must show as resident.
    std::vector<char> block(32 << 20);
    volatile char* bytes = block.data();  // the writes must happen
    for (std::size_t i = 0; i < block.size(); i += 4096)
        bytes[i] = 1;
    const long after = process::residentKiB(getpid());
    EXPECT_GE(after - before, 30 * 1024) << before << " KiB before, " << after << " after";

    // A process that has ended and been reaped has no figures.
    pid_t gone = -1;
    {
        process::ChildSetup setup;
        setup.program = "true";
        process::ChildProcess child(setup);
        gone = child.pid();
        EXPECT_EQ(child.wait(), 0);
    }
    EXPECT_EQ(process::residentKiB(gone), -1);
}

}  // namespace
