// The OpenGL backend's contexts on a web page: a WebGL2 context (OpenGL ES 3.0) on the page's
// canvas through emscripten's html5 interface; the window handle is the canvas's CSS selector.
// The browser shows the canvas after every requestAnimationFrame callback and paces those
// callbacks to the display, so a swap does nothing and the swap interval is always one. The
// browser may take the context away at any time (lost() tells); destroying it then makes no
// WebGL call, so the page can give up a lost context and create a new one once the browser
// brings the canvas's context back.
#include <emscripten/html5.h>

#include "gfx/gl/ContextSource.h"

namespace gfx::gl {

namespace {

const char* selectorOf(WindowHandle window) {
    return static_cast<const char*>(window);
}

class WebGlContext final : public Context {
public:
    WebGlContext(WindowHandle canvas, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context)
        : canvas_(canvas), context_(context) {}
    ~WebGlContext() override {
        emscripten_webgl_make_context_current(0);
        emscripten_webgl_destroy_context(context_);
    }
    WebGlContext(const WebGlContext&) = delete;
    WebGlContext& operator=(const WebGlContext&) = delete;

    WindowHandle window() const override { return canvas_; }
    void drawableSize(int& width, int& height) const override {
        if (emscripten_get_canvas_element_size(selectorOf(canvas_), &width, &height) !=
            EMSCRIPTEN_RESULT_SUCCESS)
            width = height = 0;
    }
    bool setSwapInterval(int interval) override { return interval == 1; }
    int refreshRate() const override { return 0; }
    void swap() override {}
    bool lost() const override { return emscripten_is_webgl_context_lost(context_) != EM_FALSE; }

private:
    WindowHandle canvas_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_;
};

class WebGlContextSource final : public ContextSource {
public:
    bool start(std::string&) override { return true; }
    void stop() override {}

    // WebGL2's shading language is that of OpenGL ES 3.0, as capable as the desktop's 3.3 core
    // for this program. Whether the browser gives a WebGL2 context at all shows only when one is
    // created, so a browser without it fails at the device, not at the capability check.
    ContextOffer probe() override {
        ContextOffer offer;
        offer.vertexShaderVersion = vertexShaderVersion(3, 0);
        offer.renderer = "WebGL 2";
        return offer;
    }

    std::unique_ptr<Context> createContext(WindowHandle window, std::string& error) override {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        // The device draws into a back buffer of its own and copies it to the canvas at present:
        // the canvas needs no depth and must not be multisampled for that copy.
        attributes.alpha = EM_FALSE;
        attributes.depth = EM_FALSE;
        attributes.stencil = EM_FALSE;
        attributes.antialias = EM_FALSE;
        attributes.premultipliedAlpha = EM_FALSE;
        attributes.preserveDrawingBuffer = EM_FALSE;
        attributes.failIfMajorPerformanceCaveat = EM_FALSE;
        const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
            emscripten_webgl_create_context(selectorOf(window), &attributes);
        if (context <= 0) {
            error = "the browser gives no WebGL2 context on the canvas";
            return nullptr;
        }
        if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
            emscripten_webgl_destroy_context(context);
            error = "the WebGL2 context cannot be made current";
            return nullptr;
        }
        return std::make_unique<WebGlContext>(window, context);
    }
};

}  // namespace

ContextSource& defaultContextSource() {
    static WebGlContextSource source;
    return source;
}

}  // namespace gfx::gl
