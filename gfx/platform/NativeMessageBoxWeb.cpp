// The message box of the web page: the page's message panel (window.fluidShowMessage, set up by
// page.js) shows the caption and the text, and the console gets the same line. Without the
// panel the console alone carries it.
#include <emscripten/emscripten.h>

#include "gfx/platform/NativeMessageBox.h"

namespace {
// The body is JavaScript, which the C++ formatter would break apart (=== is not a C++ token).
// clang-format off
EM_JS(void, showPageMessage, (const char* title, const char* body), {
    const caption = UTF8ToString(title);
    const text = UTF8ToString(body);
    if (typeof window !== 'undefined' && window.fluidShowMessage)
        window.fluidShowMessage(caption, text);
    else
        console.error('[' + caption + '] ' + text);
});
// clang-format on
}  // namespace

namespace platform {

void showNativeMessageBox(void*, const char* title, const char* body) {
    showPageMessage(title, body);
}

}  // namespace platform
