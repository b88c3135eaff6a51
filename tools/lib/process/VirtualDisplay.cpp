// Xvfb's -displayfd option makes the server pick a free display number and write it, with a
// newline, to the descriptor given once it accepts connections: the number is read from a pipe
// whose write end the server inherits.
#include "tools/lib/process/VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace process {

VirtualDisplay::VirtualDisplay(int width, int height) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    // The read end stays with this process only.
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    ChildSetup setup;
    setup.program = "Xvfb";
    setup.arguments = {"-displayfd",
                       std::to_string(pipeFds[1]),
                       "-screen",
                       "0",
                       std::to_string(width) + "x" + std::to_string(height) + "x24",
                       "-nolisten",
                       "tcp",
                       "-noreset"};
    server_.emplace(setup);
    close(pipeFds[1]);
    std::string number;
    char c;
    while (server_->started() && read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    if (!number.empty())
        name_ = ":" + number;
}

void VirtualDisplay::end(int signalNumber) {
    if (server_ && server_->running()) {
        server_->signal(signalNumber);
        server_->wait();
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ && server_->running()) {
        server_->signal(SIGTERM);
        server_->wait();
    }
}

}  // namespace process
