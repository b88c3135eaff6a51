// Start-up message boxes: the test sink, else a copy on stderr and the native box.
#include "gfx/MessageBox.h"

#include <cstdio>

#include "gfx/platform/NativeMessageBox.h"

namespace {
MessageBoxSink messageSink = nullptr;
// Shown when a caller passes no caption: the caption a Japanese desktop gives such a box.
const char* const kDefaultCaption = "エラー";
}  // namespace

void showMessageBox(void* owner, const char* text, const char* caption) {
    if (messageSink) {
        messageSink(owner, text, caption);
        return;
    }
    const char* title = caption ? caption : kDefaultCaption;
    const char* body = text ? text : "";
    std::fprintf(stderr, "[%s] %s\n", title, body);
    std::fflush(stderr);
    platform::showNativeMessageBox(owner, title, body);
}

void setMessageBoxSink(MessageBoxSink sink) {
    messageSink = sink;
}
