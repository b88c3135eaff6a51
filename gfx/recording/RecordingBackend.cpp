// Recording backend: logs every call in order; see RecordingBackend.h.
#include "gfx/recording/RecordingBackend.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gfx/Primitives.h"
#include "gfx/formats/EffectFile.h"

namespace gfx {

// The library that links this backend serves nothing by default: tests install a recorder.
Backend* defaultBackend() {
    return nullptr;
}

namespace {

// The attribute lets GCC and Clang check the arguments, from the second on, against the format
// string. It stands on a separate declaration because GCC does not accept it on a function
// definition.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    // Text beyond 1023 characters is cut without notice. Callers whose text can grow long, such as
    // element lists and rectangles, join pieces with + instead of formatting the whole line here.
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// A non-null address differs from run to run, so only the "null" form can be compared literally in
// a log.
std::string pointer(const void* p) {
    if (!p)
        return "null";
    return format("0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(p));
}

// Null gives the bare word null, which stays distinct from the string "null" in quotes. Quotes
// inside s are not escaped.
std::string quoted(const char* s) {
    if (!s)
        return "null";
    std::string out = "\"";
    out += s;
    out += '"';
    return out;
}

// Nine significant digits are enough to tell any two floats apart: 0.1f is written as 0.100000001,
// while 1 and 0.5 stay short, giving "[1, 0.5]" for n = 2.
std::string floats(const float* f, int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i)
        out += (i ? ", " : "") + format("%.9g", static_cast<double>(f[i]));
    return out + "]";
}

using Object = RecordingBackend::Object;

// A recorded object of one of the layer's interfaces. Its calls are recorded as
// "<name>.<call>", and calls after its release are reported as misuse of "<kind>".
template <class Interface>
struct Recorded : Interface, Object {
    // The backend is held by reference, so it must outlive the object's last call.
    Recorded(RecordingBackend& b, std::string n, std::string k)
        : backend(b), name(std::move(n)), kind(std::move(k)) {}

    // Use after release is reported but does not stop the call: it is still logged with the result
    // the caller passes in. The returned reference is for adding data to the entry at once, before
    // another call is recorded.
    RecordedCall& call(const std::string& text, Result result = kOk) {
        if (released)
            backend.noteMisuse(text + " on a released " + kind);
        RecordedCall& recorded = backend.record(name + "." + text, result);
        // The address of the Interface base is stored, since that is the pointer the user of the
        // object holds. Recorded has two bases, so the conversion is spelled out.
        recorded.object = static_cast<const Interface*>(this);
        return recorded;
    }
    // Release only marks the object and deletes nothing, which is what lets a later call through
    // the old pointer be noticed and reported. It records directly rather than through call(), so
    // a second release gives one misuse report, not two.
    void release() override {
        backend.record(name + ".release()");
        // The early return keeps a second release from being counted by noteReleased() again.
        if (released)
            return backend.noteMisuse(kind + " released twice");
        released = true;
        backend.noteReleased();
    }

    RecordingBackend& backend;
    // Prefix of the log lines; kind below is the wording of misuse reports. For a texture from
    // a.png they are texture("a.png") and texture a.png.
    std::string name;
    std::string kind;
};

struct RecTexture final : Recorded<Texture> {
    RecTexture(RecordingBackend& b, const std::string& f)
        : Recorded(b, "texture(" + quoted(f.c_str()) + ")", "texture " + f), file(f) {}
    std::string file;
};

struct RecDeclaration final : Recorded<VertexDeclaration> {
    RecDeclaration(RecordingBackend& b, int i)
        : Recorded(b, format("declaration%d", i), "declaration"), id(i) {}
    // Number given by the device, counted from 1, so that setVertexDeclaration can log which
    // declaration was set.
    int id;
};

struct RecBuffer final : Recorded<Buffer> {
    RecBuffer(RecordingBackend& b, std::string t)
        : Recorded(b, "buffer", "buffer"), text(std::move(t)) {}
    // The pointer refers to this object's own text, which release() leaves in place. The call is
    // logged without call(), so the misuse report has its own wording.
    const char* getBufferPointer() override {
        backend.record("buffer.getBufferPointer()");
        if (released)
            backend.noteMisuse("buffer used after release");
        return text.c_str();
    }
    std::string text;
};

// An off-screen target; its texture is recorded as texture("renderTargetN").
struct RecRenderTarget final : Recorded<RenderTarget> {
    RecRenderTarget(RecordingBackend& b, int i, unsigned w, unsigned h)
        : Recorded(b, format("renderTarget%d", i), "render target"),
          id(i),
          targetWidth(w),
          targetHeight(h),
          colour(b, format("renderTarget%d", i)) {}
    // Hands out the same member on each call, unrecorded and without a reference count. The caller
    // gets no separate texture to release.
    Texture* texture() override { return &colour; }
    // The texture goes with the target: setting it on an effect afterwards is misuse.
    void release() override {
        // The base does the logging and the check for a second release.
        Recorded::release();
        // Set directly instead of through colour.release(), so the log shows one release for the
        // target and none for its texture.
        colour.released = true;
    }
    unsigned width() const override { return targetWidth; }
    unsigned height() const override { return targetHeight; }
    // Recorded with the sum of the pixels' bytes, so that a test sees what was written.
    Result writeColor(const std::uint8_t* rgba) override {
        // A 2 by 1 target filled with 255 has 2 * 1 * 4 = 8 bytes and is logged as
        // writeColor(2040). The sum does not depend on order, so swapped pixels look the same. A
        // null rgba logs 0 and fails; otherwise it must hold width * height * 4 bytes.
        unsigned long long sum = 0;
        if (rgba)
            for (std::size_t i = 0, n = std::size_t(targetWidth) * targetHeight * 4; i < n; ++i)
                sum += rgba[i];
        call(format("writeColor(%llu)", sum), rgba ? kOk : kFail);
        return rgba ? kOk : kFail;
    }
    int id;
    unsigned targetWidth, targetHeight;
    RecTexture colour;
};

struct RecDevice final : Recorded<Device> {
    explicit RecDevice(RecordingBackend& b) : Recorded(b, "device", "device") {}

    Result setRenderState(RenderState state, std::uint32_t value) override {
        call(format("setRenderState(%u, %u)", unsigned(state), unsigned(value)));
        return kOk;
    }
    // Scenes are logged but their pairing is not checked; a test has to read it from the order of
    // the log.
    Result beginScene() override {
        call("beginScene()");
        return kOk;
    }
    Result endScene() override {
        call("endScene()");
        return kOk;
    }
    Result clear(std::uint32_t rectCount, const void* rects, std::uint32_t flags,
                 std::uint32_t color, float z, std::uint32_t stencil) override {
        call(format("clear(%u, %s, %u, 0x%08x, %.9g, %u)", unsigned(rectCount),
                    pointer(rects).c_str(), unsigned(flags), unsigned(color),
                    static_cast<double>(z), unsigned(stencil)));
        return kOk;
    }
    // Logs the elements as text and keeps their raw bytes in the call's data. The array is read up
    // to its end marker, or up to kMaxVertexElements when there is none, so an unterminated array
    // cannot run the loop on without limit.
    Result createVertexDeclaration(const VertexElement* elements,
                                   VertexDeclaration** declaration) override {
        std::string list = "[";
        std::vector<std::uint8_t> bytes;
        bool terminated = false;
        for (int i = 0; elements && i < kMaxVertexElements; ++i) {
            const VertexElement& e = elements[i];
            const auto* raw = reinterpret_cast<const std::uint8_t*>(&e);
            // Copied before the test for the end marker, so the recorded bytes include the
            // terminating element.
            bytes.insert(bytes.end(), raw, raw + sizeof e);
            if (e.stream == kDeclEndStream) {
                list += i ? ", end" : "end";
                terminated = true;
                break;
            }
            list +=
                (i ? ", " : "") + format("{%u, %u, %u, %u, %u, %u}", unsigned(e.stream),
                                         unsigned(e.offset), unsigned(e.type), unsigned(e.method),
                                         unsigned(e.usage), unsigned(e.usageIndex));
        }
        list += "]";
        // A null array leaves terminated false and so fails like one without an end marker.
        const bool fail = backend.options().failVertexDeclaration || !terminated || !declaration;
        RecordedCall& c = call("createVertexDeclaration(" + list + ")", fail ? kFail : kOk);
        // Stored on failure too, so a rejected declaration can still be examined. The number is
        // raised only on success, so failed calls leave no gap in the names.
        c.data = std::move(bytes);
        if (declaration)
            *declaration = fail ? nullptr : backend.make<RecDeclaration>(backend, ++declarations);
        return fail ? kFail : kOk;
    }
    Result setVertexDeclaration(VertexDeclaration* declaration) override {
        // The cast gives null for a null pointer and for an object that is not this backend's;
        // both are then logged by pointer().
        auto* d = dynamic_cast<RecDeclaration*>(declaration);
        call(d ? format("setVertexDeclaration(declaration%d)", d->id)
               : "setVertexDeclaration(" + pointer(declaration) + ")");
        if (d && d->released)
            backend.noteMisuse("released declaration set on the device");
        return kOk;
    }
    // A null vertex pointer, a zero stride or an invalid type fails and records no data. A
    // primitive count of zero is accepted.
    Result drawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertices,
                           unsigned stride) override {
        const bool ok = isValidPrimitive(type) && vertices && stride;
        RecordedCall& c =
            call(format("drawPrimitiveUP(%u, %u, %u)", unsigned(type), primitiveCount, stride),
                 ok ? kOk : kFail);
        if (ok) {
            const auto* v = static_cast<const std::uint8_t*>(vertices);
            // The vertices are copied because the caller's memory need not outlive the call. Six
            // vertices of stride 20 make 120 bytes.
            c.data.assign(v, v + std::size_t(verticesFor(type, primitiveCount)) * stride);
        }
        return ok ? kOk : kFail;
    }
    Result drawIndexedPrimitiveUP(PrimitiveType type, unsigned minVertexIndex, unsigned vertexCount,
                                  unsigned primitiveCount, const void* indices,
                                  IndexFormat indexFormat, const void* vertices,
                                  unsigned stride) override {
        // Only 16-bit indices are accepted, since the copy below reads the index array as
        // uint16_t.
        const bool ok =
            isValidPrimitive(type) && indexFormat == kIndex16 && indices && vertices && stride;
        RecordedCall& c =
            call(format("drawIndexedPrimitiveUP(%u, %u, %u, %u, %u, %u)", unsigned(type),
                        minVertexIndex, vertexCount, primitiveCount, unsigned(indexFormat), stride),
                 ok ? kOk : kFail);
        if (ok) {
            const auto* i = static_cast<const std::uint16_t*>(indices);
            c.indices.assign(i, i + verticesFor(type, primitiveCount));
            const auto* v = static_cast<const std::uint8_t*>(vertices);
            // Copied from the start of the array, not from minVertexIndex, so the recorded indices
            // address the recorded vertices unchanged. With minVertexIndex 4, vertexCount 8 and
            // stride 16 that is 12 * 16 = 192 bytes.
            c.data.assign(v, v + std::size_t(minVertexIndex + vertexCount) * stride);
        }
        return ok ? kOk : kFail;
    }
    Result present(const void* sourceRect, const void* destRect, WindowHandle window,
                   const void* dirtyRegion) override {
        call("present(" + pointer(sourceRect) + ", " + pointer(destRect) + ", " + pointer(window) +
             ", " + pointer(dirtyRegion) + ")");
        return kOk;
    }
    Result drawScreenQuads(const ScreenVertex* vertices, unsigned quadCount) override {
        // Zero quads are accepted, but a null pointer fails even then.
        const bool ok = vertices && quadCount <= kMaxScreenQuads;
        RecordedCall& c = call(format("drawScreenQuads(%u)", quadCount), ok ? kOk : kFail);
        if (ok) {
            const auto* v = reinterpret_cast<const std::uint8_t*>(vertices);
            // Four corners per quad: three quads record twelve ScreenVertex values.
            c.data.assign(v, v + std::size_t(quadCount) * 4 * sizeof(ScreenVertex));
        }
        return ok ? kOk : kFail;
    }
    // The recorded back buffer is the size the device was created with, every pixel opaque
    // black: there is no picture, only the size a caller must provide for.
    Result readBackBufferPixels(std::uint8_t* rgba, std::size_t capacity, unsigned* width,
                                unsigned* height) override {
        // Four bytes per pixel: an 800 by 600 back buffer needs 1920000 bytes. The widening comes
        // first so the product is formed in size_t.
        const std::size_t bytes = std::size_t(backBufferWidth) * backBufferHeight * 4;
        const bool ok = rgba && capacity >= bytes;
        call(format("readBackBufferPixels(%zu)", capacity), ok ? kOk : kFail);
        // The size is written even when the read fails, so a caller can pass a null buffer, learn
        // the size and call again with enough room.
        if (width)
            *width = backBufferWidth;
        if (height)
            *height = backBufferHeight;
        if (ok) {
            // Every fourth byte is alpha and gets 255; the three colour bytes before it get 0.
            for (std::size_t i = 0; i < bytes; ++i)
                rgba[i] = (i % 4 == 3) ? 0xFF : 0;
        }
        return ok ? kOk : kFail;
    }
    Result getBackBufferSize(unsigned* width, unsigned* height) override {
        // Both pointers are needed; with one of them null the call fails and the other is left
        // unwritten.
        const bool ok = width && height;
        call("getBackBufferSize()", ok ? kOk : kFail);
        if (ok) {
            *width = backBufferWidth;
            *height = backBufferHeight;
        }
        return ok ? kOk : kFail;
    }
    Result createRenderTarget(unsigned width, unsigned height, std::uint32_t flags,
                              RenderTarget** target) override {
        // The planned failure is asked for last, so a call with a null target or a zero size does
        // not use up a place in the count. Names count successes only: if the second valid request
        // is set to fail, the third one becomes renderTarget2.
        const bool fail = !target || width == 0 || height == 0 || backend.takeRenderTargetFailure();
        call(format("createRenderTarget(%u, %u, %u)", width, height, unsigned(flags)),
             fail ? kFail : kOk);
        if (target)
            *target = fail ? nullptr
                           : backend.make<RecRenderTarget>(backend, ++renderTargets, width, height);
        return fail ? kFail : kOk;
    }
    Result createRenderTargetSharingDepth(RenderTarget* depthOf, std::uint32_t flags,
                                          RenderTarget** target) override {
        // The new target takes its size from the owner, so an owner that is null or foreign to
        // this backend fails the call. Numbers and planned failures are shared with
        // createRenderTarget.
        auto* owner = dynamic_cast<RecRenderTarget*>(depthOf);
        const bool fail = !target || !owner || backend.takeRenderTargetFailure();
        call(format("createRenderTargetSharingDepth(%s, %u)",
                    owner ? owner->name.c_str() : pointer(depthOf).c_str(), unsigned(flags)),
             fail ? kFail : kOk);
        if (target)
            *target = fail ? nullptr
                           : backend.make<RecRenderTarget>(backend, ++renderTargets,
                                                           owner->targetWidth, owner->targetHeight);
        return fail ? kFail : kOk;
    }
    Result setRenderTarget(RenderTarget* target) override {
        auto* t = dynamic_cast<RecRenderTarget*>(target);
        call("setRenderTarget(" + (t ? t->name : pointer(target)) + ")");
        if (t && t->released)
            backend.noteMisuse("released render target set on the device");
        return kOk;
    }
    // Recorded with the rectangles: "drawPassOverRects(2: 0 0 4 4, 4 0 8 4)".
    Result drawPassOverRects(const ScreenRect* rects, unsigned count) override {
        // Null is an error only when there are rectangles to read; a count of zero passes and is
        // logged as "drawPassOverRects(0:)".
        if (count > 0 && !rects) {
            call("drawPassOverRects(" + std::to_string(count) + ": null)", kFail);
            return kFail;
        }
        std::string text = "drawPassOverRects(" + std::to_string(count) + ":";
        for (unsigned i = 0; i < count; ++i) {
            const ScreenRect& r = rects[i];
            text += (i ? ", " : " ") + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                    std::to_string(r.right) + " " + std::to_string(r.bottom);
        }
        call(text + ")");
        return kOk;
    }
    Result setScissorRect(const ScreenRect* rect) override {
        if (!rect) {
            call("setScissorRect(null)", kFail);
            return kFail;
        }
        call(format("setScissorRect(%u, %u, %u, %u)", rect->left, rect->top, rect->right,
                    rect->bottom));
        return kOk;
    }
    // Last numbers handed out; they are raised before use, so names start at 1.
    int declarations = 0;
    int renderTargets = 0;
    // Set by createDevice once the device is made.
    unsigned backBufferWidth = 0, backBufferHeight = 0;
};

// Checks calls against the parsed effect file and follows the order the interface expects:
// setTechnique, begin, then beginPass and endPass for a pass, and end. A call out of order is
// logged as failed.
struct RecEffect final : Recorded<Effect> {
    RecEffect(RecordingBackend& b, EffectDescription d)
        : Recorded(b, "effect", "effect"), description(std::move(d)) {}

    // One null result covers both an unknown handle and a parameter of another type, so the
    // setters need a single test.
    const EffectParameter* parameter(Handle h, ParameterType type) const {
        const EffectParameter* p = description.parameterAt(h);
        return p && p->type == type ? p : nullptr;
    }
    std::string nameOf(Handle h) const {
        const EffectParameter* p = description.parameterAt(h);
        return p ? p->name : pointer(h);
    }

    // The handle is the address of the parameter inside description, so description must not be
    // changed while handles are in use. Only top-level lookups succeed: a non-null parent gives
    // null.
    Handle getParameterByName(Handle parent, const char* name) override {
        const EffectParameter* p = (!parent && name) ? description.findParameter(name) : nullptr;
        call("getParameterByName(" + pointer(parent) + ", " + quoted(name) + ")", p ? kOk : kFail);
        return p;
    }
    Result setMatrix(Handle h, const Matrix* value) override {
        const bool ok = parameter(h, ParameterType::kFloat4x4) && value;
        RecordedCall& c = call(
            "setMatrix(" + nameOf(h) + ", " + (value ? floats(&value->m[0][0], 16) : "null") + ")",
            ok ? kOk : kFail);
        // The value is recorded even when the handle is rejected. The text holds the 16 floats in
        // memory order and data holds their exact bytes.
        if (value) {
            const auto* raw = reinterpret_cast<const std::uint8_t*>(value);
            c.data.assign(raw, raw + sizeof *value);
        }
        return ok ? kOk : kFail;
    }
    Result setVector(Handle h, const Vector4* value) override {
        const bool ok = parameter(h, ParameterType::kFloat4) && value;
        RecordedCall& c =
            call("setVector(" + nameOf(h) + ", " + (value ? floats(&value->x, 4) : "null") + ")",
                 ok ? kOk : kFail);
        if (value) {
            const auto* raw = reinterpret_cast<const std::uint8_t*>(value);
            c.data.assign(raw, raw + sizeof *value);
        }
        return ok ? kOk : kFail;
    }
    Result setTexture(Handle h, Texture* texture) override {
        auto* t = dynamic_cast<RecTexture*>(texture);
        // Success depends on the handle alone, so a null texture is accepted and logged as null.
        const bool ok = parameter(h, ParameterType::kTexture) != nullptr;
        call("setTexture(" + nameOf(h) + ", " + (t ? quoted(t->file.c_str()) : pointer(texture)) +
                 ")",
             ok ? kOk : kFail);
        // This also catches the texture of a released render target, whose flag
        // RecRenderTarget::release() sets.
        if (t && t->released)
            backend.noteMisuse("released texture " + t->file + " set on the effect");
        return ok ? kOk : kFail;
    }
    Result setTechnique(const char* name) override {
        const EffectTechnique* t = name ? description.findTechnique(name) : nullptr;
        call("setTechnique(" + quoted(name) + ")", t ? kOk : kFail);
        // An unknown name leaves the earlier technique selected.
        if (t)
            technique = t;
        return t ? kOk : kFail;
    }
    Result begin(unsigned* passCount, std::uint32_t flags) override {
        // Fails without a technique or when an earlier begin() has not been ended; passCount is
        // then left unwritten.
        const bool ok = technique && !begun;
        call(format("begin(%s, %u)", passCount ? "out" : "null", unsigned(flags)),
             ok ? kOk : kFail);
        if (!ok)
            return kFail;
        begun = true;
        if (passCount)
            *passCount = static_cast<unsigned>(technique->passes.size());
        return kOk;
    }
    Result beginPass(unsigned pass) override {
        // begun guarantees a technique, so the pointer is read only after that test. With two
        // passes, 0 and 1 are accepted and 2 fails.
        const bool ok = begun && !inPass && pass < technique->passes.size();
        call(format("beginPass(%u)", pass), ok ? kOk : kFail);
        if (ok)
            inPass = true;
        return ok ? kOk : kFail;
    }
    Result commitChanges() override {
        call("commitChanges()", inPass ? kOk : kFail);
        return inPass ? kOk : kFail;
    }
    Result endPass() override {
        call("endPass()", inPass ? kOk : kFail);
        // Kept because the flag is cleared before the result is returned.
        const bool was = inPass;
        inPass = false;
        return was ? kOk : kFail;
    }
    Result end() override {
        const bool ok = begun && !inPass;
        call("end()", ok ? kOk : kFail);
        // Cleared even on failure, so ending inside an open pass fails once but the next begin()
        // can succeed.
        begun = inPass = false;
        return ok ? kOk : kFail;
    }
    EffectDescription description;
    // Points into description; null until setTechnique succeeds.
    const EffectTechnique* technique = nullptr;
    bool begun = false;
    bool inPass = false;
};

struct RecGraphicsObject final : Recorded<GraphicsObject> {
    explicit RecGraphicsObject(RecordingBackend& b) : Recorded(b, "graphics", "graphics object") {}

    Result getDeviceCaps(unsigned adapter, DeviceType type, Caps* caps) override {
        call(format("getDeviceCaps(%u, %u)", adapter, unsigned(type)));
        // Only this field is filled in; the rest of the caller's structure stays as it was.
        if (caps)
            caps->vertexShaderVersion = backend.options().vertexShaderVersion;
        return kOk;
    }
    Result getAdapterIdentifier(unsigned adapter, std::uint32_t flags,
                                AdapterIdentifier* identifier) override {
        call(format("getAdapterIdentifier(%u, %u)", adapter, unsigned(flags)));
        if (identifier) {
            // strncpy adds no terminator when the text fills its limit. Clearing first and copying
            // at most size - 1 characters keeps the last byte zero, so a long name is cut but
            // still ends.
            std::memset(identifier->description, 0, sizeof identifier->description);
            std::strncpy(identifier->description, backend.options().adapterDescription.c_str(),
                         sizeof identifier->description - 1);
        }
        return kOk;
    }
    Result createDevice(unsigned adapter, DeviceType type, WindowHandle focusWindow,
                        std::uint32_t behaviorFlags, PresentParameters* p,
                        Device** device) override;
};

}  // namespace

Result RecGraphicsObject::createDevice(unsigned adapter, DeviceType type, WindowHandle focusWindow,
                                       std::uint32_t behaviorFlags, PresentParameters* p,
                                       Device** device) {
    std::string params = "null";
    if (p)
        params =
            format("{%u, %u, %u, %u, %u, %u, %u, %s, %d, %d, %u, %u, %u, %u}", p->backBufferWidth,
                   p->backBufferHeight, p->backBufferFormat, p->backBufferCount, p->multiSampleType,
                   p->multiSampleQuality, p->swapEffect, pointer(p->deviceWindow).c_str(),
                   p->windowed, p->enableAutoDepthStencil, p->autoDepthStencilFormat, p->flags,
                   p->fullScreenRefreshRateInHz, p->presentationInterval);
    // The planned failure is asked for first, so every call counts towards it, even one with null
    // parameters.
    const bool fail = backend.takeCreateDeviceFailure() || !p || !device;
    call(format("createDevice(%u, %u, %s, 0x%x, ", adapter, unsigned(type),
                pointer(focusWindow).c_str(), unsigned(behaviorFlags)) +
             params + ")",
         fail ? kFail : kOk);
    if (device) {
        RecDevice* made = fail ? nullptr : backend.make<RecDevice>(backend);
        if (made && p) {
            // Taken as given: a size of 0 stays 0 and is not replaced by the window's size.
            made->backBufferWidth = p->backBufferWidth;
            made->backBufferHeight = p->backBufferHeight;
        }
        *device = made;
    }
    return fail ? kFail : kOk;
}

RecordingBackend::RecordingBackend(RecordingOptions options) : options_(std::move(options)) {}
RecordingBackend::~RecordingBackend() = default;

// Returns copies in call order, without results or data.
std::vector<std::string> RecordingBackend::texts() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const auto& c : calls_)
        out.push_back(c.text);
    return out;
}

// The reference is to the newest entry and is meant to be used before the next record() call.
RecordedCall& RecordingBackend::record(std::string text, Result result) {
    calls_.push_back(RecordedCall{std::move(text), result, {}, {}});
    return calls_.back();
}

bool RecordingBackend::takeCreateDeviceFailure() {
    // Fails the first createDeviceFailures calls: with 2, the counter reads 0 and 1 for the
    // failing calls and 2 for the third, which passes.
    return createDeviceCalls_++ < options_.createDeviceFailures;
}

bool RecordingBackend::takeRenderTargetFailure() {
    // Counted from 1, unlike the device calls above: a set holding 2 fails the second request and
    // lets the first and third pass.
    return options_.failingRenderTargets.count(++renderTargetCalls_) != 0;
}

namespace {
// A released device shows in the logged text here, not as a misuse report.
std::string describeDevice(Device* device) {
    auto* d = dynamic_cast<RecDevice*>(device);
    return d ? (d->released ? "released device" : "device") : pointer(device);
}
}  // namespace

GraphicsObject* RecordingBackend::createGraphicsObject(std::uint32_t sdkVersion) {
    const bool fail = options_.noGraphicsObject;
    record(format("gfx.createGraphicsObject(%u)", unsigned(sdkVersion)), fail ? kFail : kOk);
    if (fail)
        return nullptr;
    return make<RecGraphicsObject>(*this);
}

// Reads the real effect file unless a failure is planned, so handles, types and passes come from
// the file itself. A non-empty errorText marks the failure.
Result RecordingBackend::createEffectFromFile(Device* device, const char* path, const void* defines,
                                              void* include, std::uint32_t flags, void* pool,
                                              Effect** effect, Buffer** errors) {
    std::string errorText;
    EffectReadResult read;
    if (options_.failEffect || (path && options_.failingEffects.count(path))) {
        errorText = options_.effectErrorText;
    } else {
        read = readEffectFile(path);
        if (!read.ok)
            errorText = read.error;
    }
    const bool fail = !errorText.empty() || !effect || !dynamic_cast<RecDevice*>(device);
    // Gives failures caused by the arguments a text too, so the error buffer has something to say.
    if (fail && errorText.empty())
        errorText = "no device or no effect pointer";
    record("gfx.createEffectFromFile(" + describeDevice(device) + ", " + quoted(path) + ", " +
               pointer(defines) + ", " + pointer(include) + format(", %u, ", unsigned(flags)) +
               pointer(pool) + ")",
           fail ? kFail : kOk);
    // Cleared first, so success leaves no stale pointer behind.
    if (errors)
        *errors = nullptr;
    if (fail) {
        if (effect)
            *effect = nullptr;
        // Without the option a failed call leaves errors null, so a caller's handling of a failure
        // without text can be exercised. A buffer handed out here is the caller's to release.
        if (errors && options_.effectErrorBuffer)
            *errors = make<RecBuffer>(*this, errorText);
        return kFail;
    }
    *effect = make<RecEffect>(*this, std::move(read.effect));
    return kOk;
}

Result RecordingBackend::createTextureFromFile(Device* device, const char* path,
                                               Texture** texture) {
    // The file is never opened: a missing one loads unless its path is listed in failingTextures.
    // The null test must come first, because the lookup needs a real string.
    const bool fail = !path || options_.failingTextures.count(path) || !texture ||
                      !dynamic_cast<RecDevice*>(device);
    record("gfx.createTextureFromFile(" + describeDevice(device) + ", " + quoted(path) + ")",
           fail ? kFail : kOk);
    if (texture)
        *texture = fail ? nullptr : make<RecTexture>(*this, path);
    return fail ? kFail : kOk;
}

}  // namespace gfx
