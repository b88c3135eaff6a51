// The OpenGL backend's contexts on Windows, through WGL: a pixel format on the program's window,
// an OpenGL 3.3 core context from wglCreateContextAttribsARB (reached through a legacy context
// made first, as WGL requires), the entry points loaded by glad, the swap interval from
// WGL_EXT_swap_control where the driver has it, the display's refresh rate and buffer swaps.
// The only file of the OpenGL backend that talks to WGL.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <glad/gl.h>
#include <glad/wgl.h>

#include <memory>
#include <string>

#include "gfx/gl/ContextSource.h"

namespace gfx::gl {

namespace {

// OpenGL 1.1 functions are exported by opengl32 itself; wglGetProcAddress gives the rest, and
// some drivers answer 1, 2, 3 or -1 instead of null for what they do not have.
GLADapiproc loadFunction(const char* name) {
    PROC proc = wglGetProcAddress(name);
    const auto value = reinterpret_cast<INT_PTR>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
        proc = GetProcAddress(GetModuleHandleA("opengl32.dll"), name);
    return reinterpret_cast<GLADapiproc>(proc);
}

// A double-buffered RGB format without depth: the device draws into its own back buffer.
bool setPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0)
        return false;
    if (GetPixelFormat(dc) == format)
        return true;  // a window keeps the format it was given first
    DescribePixelFormat(dc, format, sizeof pfd, &pfd);
    return SetPixelFormat(dc, format, &pfd) != FALSE;
}

// An OpenGL 3.3 core context on dc, current, with the GL entry points loaded; else the best
// legacy context (core33 false), current; null when there is none.
HGLRC createBestContext(HDC dc, bool& core33) {
    core33 = false;
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy)
        return nullptr;
    wglMakeCurrent(dc, legacy);
    if (gladLoadWGL(dc, loadFunction) && GLAD_WGL_ARB_create_context &&
        GLAD_WGL_ARB_create_context_profile) {
        const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                                  3,
                                  WGL_CONTEXT_MINOR_VERSION_ARB,
                                  3,
                                  WGL_CONTEXT_PROFILE_MASK_ARB,
                                  WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                                  0};
        if (HGLRC core = wglCreateContextAttribsARB(dc, nullptr, attributes)) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(legacy);
            wglMakeCurrent(dc, core);
            core33 = true;
            gladLoadGL(loadFunction);
            return core;
        }
    }
    gladLoadGL(loadFunction);
    return legacy;
}

class WglContext final : public Context {
public:
    WglContext(HWND window, HDC dc, HGLRC context) : window_(window), dc_(dc), context_(context) {}
    ~WglContext() override {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
        ReleaseDC(window_, dc_);
    }
    WglContext(const WglContext&) = delete;
    WglContext& operator=(const WglContext&) = delete;

    WindowHandle window() const override { return window_; }
    // The client area, whatever the window's size: the device shows its back buffer on all of it.
    void drawableSize(int& width, int& height) const override {
        RECT client{};
        GetClientRect(window_, &client);
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
    bool setSwapInterval(int interval) override {
        if (!GLAD_WGL_EXT_swap_control)
            return false;  // the device then paces the frames itself
        return wglSwapIntervalEXT(interval) != FALSE && wglGetSwapIntervalEXT() == interval;
    }
    int refreshRate() const override {
        // 0 and 1 stand for the hardware's default rate, which the driver does not tell.
        const int rate = GetDeviceCaps(dc_, VREFRESH);
        return rate > 1 ? rate : 0;
    }
    void swap() override { SwapBuffers(dc_); }

private:
    HWND window_;
    HDC dc_;
    HGLRC context_;
};

// The probe's hidden window: the predefined static control class needs no registration.
HWND createProbeWindow() {
    return CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

class WglContextSource final : public ContextSource {
public:
    // The window system is always there on Windows.
    bool start(std::string&) override { return true; }
    void stop() override {}

    ContextOffer probe() override {
        ContextOffer offer;
        HWND window = createProbeWindow();
        if (!window)
            return offer;
        HDC dc = GetDC(window);
        bool core33 = false;
        if (HGLRC context = setPixelFormat(dc) ? createBestContext(dc, core33) : nullptr) {
            offer = offerOfCurrentContext(core33);
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
        ReleaseDC(window, dc);
        DestroyWindow(window);
        return offer;
    }

    std::unique_ptr<Context> createContext(WindowHandle handle, std::string& error) override {
        auto* window = static_cast<HWND>(handle);
        HDC dc = GetDC(window);
        if (!dc || !setPixelFormat(dc)) {
            error = "no OpenGL pixel format for the window";
            if (dc)
                ReleaseDC(window, dc);
            return nullptr;
        }
        bool core33 = false;
        HGLRC context = createBestContext(dc, core33);
        if (!context || !core33) {
            error =
                context ? "the driver gives no OpenGL 3.3 core context" : "wglCreateContext failed";
            if (context) {
                wglMakeCurrent(nullptr, nullptr);
                wglDeleteContext(context);
            }
            ReleaseDC(window, dc);
            return nullptr;
        }
        return std::make_unique<WglContext>(window, dc, context);
    }
};

}  // namespace

ContextSource& defaultContextSource() {
    static WglContextSource source;
    return source;
}

}  // namespace gfx::gl
