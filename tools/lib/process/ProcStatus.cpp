// /proc/PID/status holds one "Name: value" line per figure; VmRSS's value is in kB.
#include "tools/lib/process/ProcStatus.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace process {

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

}  // namespace process
