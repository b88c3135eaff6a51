// The trace program: records, determinism, and its answers to bad arguments and scripts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// What one run of the program left behind: its exit status, or -1 when the wait status holds no
// normal exit, and everything it wrote to the two output streams.
struct TraceRun {
    int status;
    std::string out;
    std::string err;
};

// popen hands back one stream only, so stdout comes through the pipe while the shell sends stderr
// to a temporary file, which is read after the run and removed.
TraceRun trace(const std::string& arguments) {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes running side by side from writing to each other's file.
    const std::string errPath = (dir / ("trace_err_" + std::to_string(::getpid()))).string();
    const std::string command =
        std::string(FLUID_TRACE_PROGRAM) + " " + arguments + " 2>" + errPath;
    TraceRun run{};
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 65536> buffer;
    // Drains the pipe until end of file before pclose, which closes the reading end: a program
    // still writing then would lose the rest of its output.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.out.append(buffer.data(), n);
    // pclose waits for the command to end, so the error file is complete when it is opened below.
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errPath);
    // With a NUL as the delimiter, getline runs past the newlines and takes the whole text.
    std::getline(err, run.err, '\0');
    std::filesystem::remove(errPath);
    return run;
}

// Gives the path of a script in the temporary folder. A second call with the same name in one
// process overwrites the first script, so a script has to be used before its name is written
// again.
std::string writeScript(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a program is told to read it.
    std::ofstream(path) << text;
    return path.string();
}

// Counts the lines that begin with prefix; an empty prefix counts every line. A final newline adds
// no line: in "a\nb\n" the search starts at 0 and 2, then stops at 4, the size, giving 2.
int countLines(const std::string& text, const std::string& prefix) {
    int n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (text.compare(at, prefix.size(), prefix) == 0)
            ++n;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return n;
}

}  // namespace

TEST(TraceTool, PrintsRecordsAfterStartAndEveryKthFrame) {
    const TraceRun run = trace("--frames 5 --every 2");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countLines(run.out, "state "), 4);  // 0, 2, 4 and the last, 5
    // Each state record brings one p line per particle, and 14 * 14 * 14 = 2744.
    EXPECT_EQ(countLines(run.out, "p "), 4 * 2744);
    // rfind with position 0 can match only at the very start, so this says the output does not
    // open with frame 5; the next check finds that record after a newline.
    EXPECT_EQ(run.out.rfind("state 5 2744 14 0 ", 0) == std::string::npos, true);
    EXPECT_NE(run.out.find("\nstate 5 2744 14 0 "), std::string::npos);
    EXPECT_EQ(
        run.out.rfind(
            "state 0 2744 14 0 00000000 00000000 0 0 00000000 00000000 00000000 00000000 ", 0),
        0u);
    EXPECT_TRUE(run.err.empty());
}

TEST(TraceTool, SameCommandGivesTheSameBytes) {
    // A line gives the first and last frame and the keys held between them. The comment and the
    // empty line must be skipped without an error.
    const std::string script =
        writeScript("keys", "# shake, obstacle and a restart\n0 0 S\n3 3 SPACE\n\n6 7 1 5\n");
    const TraceRun first = trace("--frames 10 --every 3 --keys " + script);
    const TraceRun second = trace("--frames 10 --every 3 --keys " + script);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // Two runs that both ignored the script would also be equal. The count of 9261, which is 21 *
    // 21 * 21, instead of 2744 shows that the keys took effect. Frame 10 is no multiple of 3 and
    // is printed as the last.
    EXPECT_NE(first.out.find("\nstate 10 9261 21 1 "), std::string::npos);
}

TEST(TraceTool, CameraAndColourKeysAreAcceptedAndChangeNothing) {
    // The drawing keys (camera, colours, the water view), alone and beside the simulation's keys
    // on the same lines.
    const std::string plain = writeScript("plain", "0 0 S\n3 3 SPACE\n");
    // S at frame 0 and SPACE at frame 3 are the same as in the plain script; whatever else is held
    // here must leave the records alone.
    const std::string drawn = writeScript(
        "drawn", "0 0 S LEFT C W\n1 2 RIGHT UP DOWN PGUP PGDN\n3 3 SPACE X\n4 9 C X LEFT\n6 6 W\n");
    const TraceRun without = trace("--frames 10 --every 5 --keys " + plain);
    const TraceRun with = trace("--frames 10 --every 5 --keys " + drawn);
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.out, without.out);
}

TEST(TraceTool, APausedRunPrintsWhatTheRunWithoutThePausedFramesPrints) {
    // Drawn frames 5 to 8 and 10 to 11 are paused: N at 9 (held to 11) steps once, P at 12 runs
    // again. Space held from 7 is seen by the one step of frame 9; S at frame 20 is simulated
    // frame 14. Without the pauses the same simulation is 6 frames shorter.
    const std::string paused =
        "# stop, one step, go on\n5 5 P\n7 9 SPACE\n9 11 N\n12 12 P\n20 20 S\n";
    // The same keys in simulated frames: drawn frame 9 follows four paused ones and becomes 5, and
    // drawn frame 20 follows all six and becomes 14.
    const std::string unpaused = "5 5 SPACE\n14 14 S\n";
    const struct {
        const char* name;
        std::string pausedArguments, pausedScript, unpausedArguments, unpausedScript;
    } cases[] = {
        {"records at multiples of the simulated frames", "--frames 30 --every 4", paused,
         "--frames 24 --every 4", unpaused},
        {"the last record once", "--frames 30 --every 5", paused, "--frames 24 --every 5",
         unpaused},
        {"only the start and the end", "--frames 30", paused, "--frames 24", unpaused},
        {"ending paused, last record already printed", "--frames 36 --every 4",
         paused + "30 30 P\n", "--frames 24 --every 4", unpaused},
        {"ending paused, last record not yet printed", "--frames 36 --every 5",
         paused + "30 30 P\n", "--frames 24 --every 5", unpaused},
        {"paused from the first frame", "--frames 10 --every 2", "0 0 P\n3 4 S\n", "--frames 0",
         ""},
        {"N while running changes nothing", "--frames 12 --every 3", "2 2 N\n4 6 N S\n",
         "--frames 12 --every 3", "4 6 S\n"},
    };
    // Drawn frames count from 0, so 30 of them less 6 paused leave 24 steps. With P again at 30,
    // frames 30 to 35 add nothing and 36 drawn frames also end at 24, which is a multiple of 4 but
    // not of 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TraceRun with =
            trace(c.pausedArguments + " --keys " + writeScript("paused", c.pausedScript));
        const TraceRun without =
            trace(c.unpausedArguments + " --keys " + writeScript("unpaused", c.unpausedScript));
        // Both runs must have succeeded first, since two failed runs with empty output would
        // compare equal.
        ASSERT_EQ(with.status, 0) << with.err;
        ASSERT_EQ(without.status, 0) << without.err;
        EXPECT_EQ(countLines(with.out, "state "), countLines(without.out, "state "));
        // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both traces.
        EXPECT_TRUE(with.out == without.out);
    }
    // The obstacle and the shaking did happen in the paused run.
    const TraceRun run = trace("--frames 30 --keys " + writeScript("paused", paused));
    EXPECT_NE(run.out.find("\nstate 24 2744 14 1 "), std::string::npos);
}

TEST(TraceTool, RejectsBadArgumentsAndScripts) {
    struct Case {
        std::string arguments;
        std::string scriptText;
        std::string messagePart;
    };
    const Case cases[] = {
        {"", "", "--frames"},
        {"--frames", "", "--frames"},
        {"--frames -1", "", "--frames"},
        {"--frames 2x", "", "--frames"},
        {"--frames 3 --every 0", "", "--every"},
        {"--frames 3 --bogus 1", "", "--bogus"},
        {"--frames 3 --keys /nonexistent/keys.txt", "", "/nonexistent/keys.txt"},
        // A folder opens for reading but cannot be read: refused, not run as an empty script.
        {"--frames 3 --keys " + std::filesystem::temp_directory_path().string(), "",
         "cannot read key file"},
        {"--frames 3 --keys SCRIPT", "0 1 Q\n", "line 1"},
        {"--frames 3 --keys SCRIPT", "0 1 S\n1 1 left\n", "line 2"},    // names are upper case
        {"--frames 3 --keys SCRIPT", "0 1 PAGEUP\n", "PGUP PGDN C X"},  // the list of keys
        {"--frames 3 --keys SCRIPT", "# fine\n0 1 S\nzero 1 S\n", "line 3"},
        {"--frames 3 --keys SCRIPT", "0 1\n", "line 1"},
        {"--frames 3 --keys SCRIPT", "5 2 S\n", "line 1"},
    };
    for (const Case& c : cases) {
        std::string arguments = c.arguments;
        // SCRIPT stands for the path of a file holding scriptText, written just before the run; 6
        // is the length of that word.
        if (const auto at = arguments.find("SCRIPT"); at != std::string::npos)
            arguments.replace(at, 6, writeScript("bad", c.scriptText));
        SCOPED_TRACE(arguments + " / " + c.scriptText);
        const TraceRun run = trace(arguments);
        EXPECT_EQ(run.status, 2);
        // Nothing on stdout means the refusal comes before even the record of frame 0.
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
        // The empty prefix matches every line, so the whole complaint must be a single line.
        EXPECT_EQ(countLines(run.err, ""), 1) << run.err;
    }
}
