// The X server going away under the running program: killed, crashed or its display closed.
#pragma once

// From now on a lost connection to the X server ends the program at once with exit code 0 and
// one line on stderr saying why, in place of Xlib's own line and exit code 1. Nothing can be
// drawn or released through a connection that is gone, so nothing else is attempted.
void endCleanlyWhenTheDisplayIsLost();
