// Contexts from EGL's surfaceless platform: no window system call at all. libEGL is loaded by
// libepoxy on first use; it is looked for first, because libepoxy ends the process when it
// cannot find it.
#include "gfx/gl/EglContextSource.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include <epoxy/egl.h>

#include "gfx/gl/ContextSource.h"

namespace gfx {

namespace {
// Any non-null value: the surfaceless source ignores windows.
char headlessWindowTag;
}  // namespace

const WindowHandle kHeadlessWindow = &headlessWindowTag;

namespace gl {

namespace {

// Shared by probe and createContext, so a probe tests the very request that createContext makes
// later.
const EGLint kCore33Attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                    3,
                                    EGL_CONTEXT_MINOR_VERSION,
                                    3,
                                    EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                    EGL_NONE};

// Looks for name as a whole word in a space-separated list. A bare strstr would also accept a
// longer name that merely contains it. A null list, which eglQueryString returns on failure,
// counts as having no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// eglGetError reports the latest EGL call on this thread and resets the code, so call this before
// any other EGL call.
std::string eglErrorText() {
    char text[32];
    std::snprintf(text, sizeof text, "EGL error 0x%04X", static_cast<unsigned>(eglGetError()));
    return text;
}

// Owns a context that createContext has already made current. The display is only borrowed from
// the source, so the object must be destroyed before the stop that terminates that display.
class EglContext final : public Context {
public:
    EglContext(EGLDisplay display, EGLContext context, WindowHandle window)
        : display_(display), context_(context), window_(window) {}
    ~EglContext() override {
        // Released first, because EGL puts off destroying a context for as long as it is current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    WindowHandle window() const override { return window_; }
    // There is no drawable: nothing is ever shown.
    void drawableSize(int& width, int& height) const override { width = height = 0; }
    // Without a display there is no retrace to wait for; only "do not wait" is exact.
    bool setSwapInterval(int interval) override { return interval == 0; }
    int refreshRate() const override { return 0; }
    void swap() override {}

private:
    EGLDisplay display_;
    EGLContext context_;
    WindowHandle window_;
};

// Keeps one EGL display and config for all users, counted by starts_. probe and createContext use
// both without checking them, so a successful start must come first.
class EglContextSource final : public ContextSource {
public:
    bool start(std::string& error) override {
        if (starts_ > 0) {
            ++starts_;
            return true;
        }
        if (!openDisplay(error))
            return false;
        // Counted only once the display is open, so a failed start needs no stop and the next
        // start tries again.
        ++starts_;
        return true;
    }

    void stop() override {
        // After two starts, the first stop goes from 2 to 1 and returns; the second reaches 0 and
        // terminates the display. A stop at 0 does nothing.
        if (starts_ == 0 || --starts_ > 0)
            return;
        eglTerminate(display_);
        display_ = EGL_NO_DISPLAY;
    }

    ContextOffer probe() override {
        ContextOffer offer;
        EGLContext context = eglCreateContext(display_, config_, EGL_NO_CONTEXT, kCore33Attributes);
        // Noted before the fallback overwrites context, since offerOfCurrentContext needs to know
        // which request succeeded.
        const bool core33 = context != EGL_NO_CONTEXT;
        if (!core33) {
            // No 3.3 core context: take whatever the driver offers and see what that is.
            const EGLint anyContext[] = {EGL_NONE};
            context = eglCreateContext(display_, config_, EGL_NO_CONTEXT, anyContext);
        }
        // If no context can be made or made current, the offer keeps its defaults: version 0 and
        // the unknown renderer.
        if (context != EGL_NO_CONTEXT &&
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            offer = offerOfCurrentContext(core33);
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display_, context);
        return offer;
    }

    std::unique_ptr<Context> createContext(WindowHandle window, std::string& error) override {
        EGLContext context = eglCreateContext(display_, config_, EGL_NO_CONTEXT, kCore33Attributes);
        if (context == EGL_NO_CONTEXT) {
            error = "no OpenGL 3.3 core context through EGL (" + eglErrorText() + ")";
            return nullptr;
        }
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            // The error text is built before eglDestroyContext, which would replace the error
            // code.
            error =
                "the EGL context cannot be made current without a surface (" + eglErrorText() + ")";
            eglDestroyContext(display_, context);
            return nullptr;
        }
        return std::make_unique<EglContext>(display_, context, window);
    }

private:
    bool openDisplay(std::string& error) {
        // libepoxy opens libEGL.so.1 itself and aborts when that fails; ask first.
        if (!dlopen("libEGL.so.1", RTLD_LAZY | RTLD_GLOBAL)) {
            error = "libEGL.so.1 cannot be loaded (Debian packages libegl1 and libegl-mesa0)";
            return false;
        }
        // With EGL_NO_DISPLAY this asks for the client extensions, which can be read before any
        // display exists.
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!hasExtension(clientExtensions, "EGL_EXT_platform_base") ||
            !hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            error =
                "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless; Mesa's EGL "
                "driver, Debian package libegl-mesa0)";
            return false;
        }
        display_ =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            error = "EGL's surfaceless display does not start (" + eglErrorText() +
                    "; a Mesa driver such as libgl1-mesa-dri is needed)";
            // Nothing was initialized, so there is nothing to terminate; the failures further down
            // go through fail() instead.
            display_ = EGL_NO_DISPLAY;
            return false;
        }
        const char* extensions = eglQueryString(display_, EGL_EXTENSIONS);
        if (!hasExtension(extensions, "EGL_KHR_surfaceless_context")) {
            error =
                "EGL cannot make a context current without a surface "
                "(EGL_KHR_surfaceless_context)";
            return fail();
        }
        // EGL starts out bound to OpenGL ES. The binding belongs to the calling thread and decides
        // which kind of context eglCreateContext makes.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = "EGL offers no desktop OpenGL, only OpenGL ES";
            return fail();
        }
        // A surface type of 0 asks for no surface support; left out, it would default to
        // EGL_WINDOW_BIT and rule out configs that cannot draw to windows.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                           EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig can succeed with no match, so count is checked too. Having no config is
        // an error only when the display cannot make contexts without one.
        if (!eglChooseConfig(display_, configAttributes, &config_, 1, &count) || count < 1) {
            if (!hasExtension(extensions, "EGL_KHR_no_config_context")) {
                error = "EGL offers no configuration for desktop OpenGL";
                return fail();
            }
            config_ = EGL_NO_CONFIG_KHR;
        }
        return true;
    }

    // Undoes eglInitialize and returns false for openDisplay to pass on; error must already be
    // set.
    bool fail() {
        eglTerminate(display_);
        display_ = EGL_NO_DISPLAY;
        return false;
    }

    int starts_ = 0;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = EGL_NO_CONFIG_KHR;
};

// Built on first use. defaultContextSource and headlessContextAvailable get the same object and so
// share its start count: the check below cannot terminate a display that another start still
// holds.
EglContextSource& eglSource() {
    static EglContextSource source;
    return source;
}

}  // namespace

ContextSource& defaultContextSource() {
    return eglSource();
}

}  // namespace gl

// Finds out by really creating a context and dropping it again; missing receives the reason from
// whichever step failed.
bool headlessContextAvailable(std::string& missing) {
    gl::ContextSource& source = gl::eglSource();
    if (!source.start(missing))
        return false;
    std::unique_ptr<gl::Context> context = source.createContext(kHeadlessWindow, missing);
    const bool available = context != nullptr;
    // Must come before stop, which may terminate the display that the context's destructor still
    // uses.
    context.reset();
    source.stop();
    return available;
}

}  // namespace gfx
