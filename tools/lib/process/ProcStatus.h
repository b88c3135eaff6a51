// Figures the kernel keeps about a running process, read from /proc (Linux): the program soak
// watches the resident memory of the program it drives for growth.
#pragma once

#include <sys/types.h>

namespace process {

// The process's resident memory (VmRSS) in KiB, or -1 when it cannot be read (no such process).
long residentKiB(pid_t pid);

}  // namespace process
