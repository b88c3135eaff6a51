// fork and exec for ChildProcess, popen for runCommand. Everything the child needs (argv) is
// built before fork; between fork and exec the child only changes its environment, directory and
// file descriptors, and leaves with kCannotStart if any of that fails.
#include "tools/lib/process/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tools/lib/process/Poll.h"

namespace process {

namespace {

// Points the descriptor at the file (or /dev/null for an empty path); false when it cannot.
bool redirect(int descriptor, const std::string& path) {
    const int file = path.empty() ? open("/dev/null", O_WRONLY)
                                  : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return false;
    if (file == descriptor)
        return true;
    const bool moved = dup2(file, descriptor) >= 0;
    close(file);
    return moved;
}

}  // namespace

ChildProcess::ChildProcess(const ChildSetup& setup) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(setup.program.c_str()));
    for (const std::string& argument : setup.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ != 0)
        return;
    for (const EnvironmentChange& change : setup.environment) {
        if (change.value) {
            setenv(change.name.c_str(), change.value->c_str(), 1);
        } else {
            unsetenv(change.name.c_str());
        }
    }
    if (!setup.workingDirectory.empty() && chdir(setup.workingDirectory.c_str()) != 0)
        _exit(kCannotStart);
    if (!redirect(STDOUT_FILENO, setup.stdoutPath) || !redirect(STDERR_FILENO, setup.stderrPath))
        _exit(kCannotStart);
    execvp(argv[0], argv.data());
    _exit(kCannotStart);
}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill(pid_, SIGKILL);
        wait();
    }
}

void ChildProcess::record(int rawStatus) {
    status_ = WIFEXITED(rawStatus) ? WEXITSTATUS(rawStatus) : 128 + WTERMSIG(rawStatus);
}

bool ChildProcess::running() {
    if (pid_ <= 0 || status_)
        return false;
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == 0)
        return true;
    if (done == pid_) {
        record(raw);
    } else {
        status_ = -1;  // not our child any more: nothing left to wait for
    }
    return false;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    waitUntil(timeout, [&] { return !running(); });
    return status_;
}

int ChildProcess::wait() {
    if (pid_ <= 0)
        return -1;
    while (!status_) {
        int raw = 0;
        const pid_t done = waitpid(pid_, &raw, 0);
        if (done == pid_) {
            record(raw);
        } else if (!(done < 0 && errno == EINTR)) {
            status_ = -1;
        }
    }
    return *status_;
}

void ChildProcess::signal(int number) {
    if (running())
        kill(pid_, number);
}

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace process
