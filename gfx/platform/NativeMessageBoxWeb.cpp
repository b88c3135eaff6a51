// The message box of the web page: the page's message panel (window.fluidShowMessage, set up by
// page.js) shows the caption and the text, and the console gets the same line. Without the
// panel the console alone carries it.
#include <emscripten/emscripten.h>

#include "gfx/platform/NativeMessageBox.h"

namespace {
EM_JS(void, showPageMessage, (const char* title, const char* body), {
    const caption = UTF8ToString(title);
    const text = UTF8ToString(body);
    if (typeof window != = 'undefined' && window.fluidShowMessage)
        window.fluidShowMessage(caption, text);
    else
        console.error('[' + caption + '] ' + text);
});
}  // namespace

namespace platform {

void showNativeMessageBox(void*, const char* title, const char* body) {
    showPageMessage(title, body);
}

}  // namespace platform
