// The window system's own modal message box, the last step of showMessageBox (MessageBox.h).
// One implementation per platform; it only shows the box.
#pragma once

namespace platform {

// Shows an error box with title and body over owner (the platform's window handle, or null) and
// returns when it is closed. Where no box can be shown (no display) it returns at once.
void showNativeMessageBox(void* owner, const char* title, const char* body);

}  // namespace platform
