// Child processes for the end-to-end tests and the soak tools. A program is started with its own
// arguments, environment changes, working directory and output files, and watched until it
// exits; if its owner goes away first (a failed test, an aborted soak) it is killed, so that
// nothing is left running. A shell command can also be run to its end with its output captured.
// POSIX (fork, exec, waitpid, popen).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace process {

// A change to the environment the child inherits: the variable set to value, or removed when
// there is no value.
struct EnvironmentChange {
    std::string name;
    std::optional<std::string> value;
};

struct ChildSetup {
    std::string program;                 // a path, or a name looked up in PATH
    std::vector<std::string> arguments;  // after the program's own name
    std::vector<EnvironmentChange> environment;
    std::string workingDirectory;  // empty: the caller's
    // Files that take the child's standard output and standard error, created or truncated (a
    // relative path starts from the working directory); empty: /dev/null.
    std::string stdoutPath;
    std::string stderrPath;
};

// The exit status a child reports when it could not be started: the working directory, an
// output file or the program itself was not there.
inline constexpr int kCannotStart = 127;

// Exit statuses are the exit code, or 128 + the signal's number when a signal ended the child
// (as a shell reports them).
class ChildProcess {
public:
    explicit ChildProcess(const ChildSetup& setup);
    // Kills the child with SIGKILL and reaps it if it is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when fork failed.
    bool started() const { return pid_ > 0; }
    // True while the child has not exited; records its status once it has.
    bool running();
    // The exit status, once running() or a wait has seen the child exit.
    std::optional<int> status() const { return status_; }
    // The exit status if the child exits by itself within the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // Blocks until the child exits; its exit status (-1 when it was never started).
    int wait();
    // Sends the signal if the child is still running.
    void signal(int number);
    pid_t pid() const { return pid_; }

private:
    void record(int rawStatus);

    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct CommandResult {
    int exitCode = -1;   // -1 when the shell could not be started or a signal ended it
    std::string output;  // standard output
};

// Runs a command line through /bin/sh and waits for it; standard error is the caller's.
CommandResult runCommand(const std::string& commandLine);

}  // namespace process
