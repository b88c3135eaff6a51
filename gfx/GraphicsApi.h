// The graphics operations the scene relies on, as a thin layer of our own: a graphics object
// that reports capabilities and creates the device, the device with its render states and draws
// from client memory, the effect with named parameters and passes, textures loaded from files,
// and the matrix helpers. Numeric values of states, flags and formats are the classic ones the
// scene's tables use, so recorded calls read like those tables.
//
// Two backends implement it: OpenGL 3.3 core (gfx/gl, the programs) and a recording backend
// for unit tests (gfx/recording). Objects are released with release(), which frees them; callers
// null their pointer afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx {

// Result of an operation: 0 is success, anything else a failure.
using Result = long;
inline constexpr Result kOk = 0;
inline constexpr Result kFail = static_cast<Result>(0x80004005L);

// The window a device presents to (an SDL_Window* with the OpenGL backend's SDL2 context
// source).
using WindowHandle = void*;

enum RenderState : std::uint32_t {
    kZEnable = 7,
    kZWriteEnable = 14,
    kSrcBlend = 19,
    kDestBlend = 20,
    kCullMode = 22,
    kZFunc = 23,
    kAlphaBlendEnable = 27,
    kLighting = 137,
    kPointSpriteEnable = 156,
    kBlendOp = 171,
    kScissorTestEnable = 174,
    kAntialiasedLineEnable = 176,
};

// Values of render states.
inline constexpr std::uint32_t kZbTrue = 1;
// Cull modes: which winding is culled, in the y-down screen of the classic convention.
inline constexpr std::uint32_t kCullNone = 1;
inline constexpr std::uint32_t kCullCw = 2;
inline constexpr std::uint32_t kCullCcw = 3;
// Blend factors (kSrcBlend, kDestBlend).
inline constexpr std::uint32_t kBlendZero = 1;
inline constexpr std::uint32_t kBlendOne = 2;
inline constexpr std::uint32_t kBlendSrcColor = 3;
inline constexpr std::uint32_t kBlendInvSrcColor = 4;
inline constexpr std::uint32_t kBlendSrcAlpha = 5;
inline constexpr std::uint32_t kBlendInvSrcAlpha = 6;
inline constexpr std::uint32_t kBlendDestAlpha = 7;
inline constexpr std::uint32_t kBlendInvDestAlpha = 8;
inline constexpr std::uint32_t kBlendDestColor = 9;
inline constexpr std::uint32_t kBlendInvDestColor = 10;
inline constexpr std::uint32_t kBlendSrcAlphaSat = 11;
// Blend operations (kBlendOp).
inline constexpr std::uint32_t kBlendOpAdd = 1;
inline constexpr std::uint32_t kBlendOpSubtract = 2;
inline constexpr std::uint32_t kBlendOpRevSubtract = 3;
inline constexpr std::uint32_t kBlendOpMin = 4;
inline constexpr std::uint32_t kBlendOpMax = 5;
// Depth comparisons (kZFunc): a fragment passes when its depth compares so with the stored one.
// The default is kCmpLessEqual.
inline constexpr std::uint32_t kCmpLessEqual = 4;
inline constexpr std::uint32_t kCmpGreater = 5;
inline constexpr std::uint32_t kCmpAlways = 8;

enum PrimitiveType : std::uint32_t {
    kPointList = 1,
    kLineList = 2,
    kLineStrip = 3,
    kTriangleList = 4,
    kTriangleStrip = 5,
    kTriangleFan = 6,
};
enum IndexFormat : std::uint32_t { kIndex16 = 101 };
enum DeviceType : std::uint32_t { kDeviceHal = 1 };

// Clear flags.
inline constexpr std::uint32_t kClearTarget = 1;
inline constexpr std::uint32_t kClearZBuffer = 2;
inline constexpr std::uint32_t kClearStencil = 4;

// Formats, behaviour flags and present parameters.
inline constexpr std::uint32_t kFormatA8R8G8B8 = 21;
inline constexpr std::uint32_t kFormatX8R8G8B8 = 22;
inline constexpr std::uint32_t kFormatD24S8 = 75;
inline constexpr std::uint32_t kFormatD24X8 = 77;
inline constexpr std::uint32_t kFormatD16 = 80;
inline constexpr std::uint32_t kSwapEffectDiscard = 1;
// The default interval waits for the retrace like kPresentIntervalOne.
inline constexpr std::uint32_t kPresentIntervalDefault = 0;
inline constexpr std::uint32_t kPresentIntervalOne = 1;
inline constexpr std::uint32_t kCreateHardwareVertexProcessing = 0x40;
inline constexpr std::uint32_t kSdkVersion = 32;
// Effect flags.
inline constexpr std::uint32_t kShaderSkipValidation = 2;
inline constexpr std::uint32_t kEffectDoNotSaveState = 1;

// Vertex shader version word: 0xFFFE0000 | major << 8 | minor.
constexpr std::uint32_t vertexShaderVersion(std::uint32_t major, std::uint32_t minor) {
    return 0xFFFE0000u | (major << 8) | minor;
}

struct Caps {
    std::uint32_t vertexShaderVersion = 0;
};

struct AdapterIdentifier {
    char description[512] = {};
};

struct PresentParameters {
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    std::uint32_t backBufferFormat = 0;
    std::uint32_t backBufferCount = 0;
    std::uint32_t multiSampleType = 0;
    std::uint32_t multiSampleQuality = 0;
    std::uint32_t swapEffect = 0;
    WindowHandle deviceWindow = nullptr;
    std::int32_t windowed = 0;
    std::int32_t enableAutoDepthStencil = 0;
    std::uint32_t autoDepthStencilFormat = 0;
    std::uint32_t flags = 0;
    std::uint32_t fullScreenRefreshRateInHz = 0;
    std::uint32_t presentationInterval = 0;
};

// One element of a vertex declaration; a list ends with kDeclEnd.
struct VertexElement {
    std::uint16_t stream;
    std::uint16_t offset;
    std::uint8_t type;
    std::uint8_t method;
    std::uint8_t usage;
    std::uint8_t usageIndex;
};
// Element types: kDeclTypeFloat1 + n - 1 holds n floats.
inline constexpr std::uint8_t kDeclTypeFloat1 = 0;
inline constexpr std::uint8_t kDeclTypeFloat2 = 1;
inline constexpr std::uint8_t kDeclTypeFloat3 = 2;
inline constexpr std::uint8_t kDeclTypeFloat4 = 3;
inline constexpr std::uint8_t kDeclTypeColor = 4;    // packed B, G, R, A bytes, read as 0..1
inline constexpr std::uint8_t kDeclTypeUByte4 = 5;   // four bytes, read as 0..255
inline constexpr std::uint8_t kDeclTypeUByte4N = 8;  // four bytes, read as 0..1
inline constexpr std::uint8_t kDeclTypeUnused = 17;
inline constexpr std::uint8_t kDeclMethodDefault = 0;
inline constexpr std::uint8_t kDeclUsagePosition = 0;
inline constexpr std::uint8_t kDeclUsageNormal = 3;
inline constexpr std::uint8_t kDeclUsageTexCoord = 5;
inline constexpr std::uint8_t kDeclUsageColor = 10;
// The stream number that marks the end of an element list.
inline constexpr std::uint16_t kDeclEndStream = 0xFF;
// Longest element list read looking for that end; a longer list is refused.
inline constexpr int kMaxVertexElements = 64;
inline constexpr VertexElement kDeclEnd{kDeclEndStream, 0, kDeclTypeUnused, 0, 0, 0};

// 4 x 4 matrix in the row-vector convention: a point is a row vector multiplied on the left, and
// the product A * B applies A first. m[row][column]; the translation is in row 3.
struct Matrix {
    float m[4][4];
};
struct Vector3 {
    float x, y, z;
};
struct Vector4 {
    float x, y, z, w;
};

// One corner of a screen quad: a position in pixels of the back buffer (x to the right, y down
// from its top-left corner; z is not used) and a colour as R, G, B, A bytes. The layout is the
// one stb_easy_font writes its glyph quads in.
struct ScreenVertex {
    float x, y, z;
    std::uint8_t color[4];
};
// Most quads one drawScreenQuads call takes.
inline constexpr unsigned kMaxScreenQuads = 8192;

class Texture {
public:
    virtual void release() = 0;

protected:
    virtual ~Texture() = default;
};

// A rectangle of the current target in pixels, x to the right and y down from its top-left
// corner; right and bottom lie just outside it.
struct ScreenRect {
    unsigned left, top, right, bottom;
};

// Flags of createRenderTarget.
inline constexpr std::uint32_t kRenderTargetDepth = 1;   // a depth buffer of its own
inline constexpr std::uint32_t kRenderTargetLinear = 2;  // its texture filtered linearly (else
                                                         // each texel read as it is)

// An off-screen picture of RGBA8 colour (and depth, when asked for) that draws can go to and
// whose colour an effect then reads as a texture.
class RenderTarget {
public:
    // The colour as a texture for Effect::setTexture. The target owns it: it lives as long as
    // the target and is never released by itself.
    virtual Texture* texture() = 0;
    virtual unsigned width() const = 0;
    virtual unsigned height() const = 0;
    // Replaces the whole colour with width() x height() RGBA8 pixels made on the processor,
    // rows from the bottom up: row 0 is the one a pass draws at gl_FragCoord.y 0.5 and reads at
    // texture coordinate 0. A target that cannot take pixels fails it.
    virtual Result writeColor(const std::uint8_t* rgba) {
        (void)rgba;
        return kFail;
    }
    virtual void release() = 0;

protected:
    virtual ~RenderTarget() = default;
};

class VertexDeclaration {
public:
    virtual void release() = 0;

protected:
    virtual ~VertexDeclaration() = default;
};

// Zero-terminated text returned by the effect compiler.
class Buffer {
public:
    virtual const char* getBufferPointer() = 0;
    virtual void release() = 0;

protected:
    virtual ~Buffer() = default;
};

// Names a parameter or technique; null where no parent is meant.
using Handle = const void*;

class Effect {
public:
    virtual Handle getParameterByName(Handle parent, const char* name) = 0;
    virtual Result setMatrix(Handle parameter, const Matrix* value) = 0;
    virtual Result setVector(Handle parameter, const Vector4* value) = 0;
    virtual Result setTexture(Handle parameter, Texture* texture) = 0;
    // The technique by name.
    virtual Result setTechnique(const char* technique) = 0;
    virtual Result begin(unsigned* passCount, std::uint32_t flags) = 0;
    virtual Result beginPass(unsigned pass) = 0;
    virtual Result commitChanges() = 0;
    virtual Result endPass() = 0;
    virtual Result end() = 0;
    virtual void release() = 0;

protected:
    virtual ~Effect() = default;
};

class Device {
public:
    virtual Result setRenderState(RenderState state, std::uint32_t value) = 0;
    virtual Result beginScene() = 0;
    virtual Result endScene() = 0;
    virtual Result clear(std::uint32_t rectCount, const void* rects, std::uint32_t flags,
                         std::uint32_t color, float z, std::uint32_t stencil) = 0;
    virtual Result createVertexDeclaration(const VertexElement* elements,
                                           VertexDeclaration** declaration) = 0;
    virtual Result setVertexDeclaration(VertexDeclaration* declaration) = 0;
    virtual Result drawPrimitiveUP(PrimitiveType type, unsigned primitiveCount,
                                   const void* vertices, unsigned stride) = 0;
    virtual Result drawIndexedPrimitiveUP(PrimitiveType type, unsigned minVertexIndex,
                                          unsigned vertexCount, unsigned primitiveCount,
                                          const void* indices, IndexFormat indexFormat,
                                          const void* vertices, unsigned stride) = 0;
    // Shows the back buffer; all four arguments null for the whole buffer and window.
    virtual Result present(const void* sourceRect, const void* destRect, WindowHandle window,
                           const void* dirtyRegion) = 0;
    virtual void release() = 0;

    // Operations of the viewer around the scene (text over the picture, screenshots). A device
    // that has none fails them.
    //
    // Draws quadCount quads (four corners each, in order around the quad, at most
    // kMaxScreenQuads) over what the back buffer holds: alpha blended, neither depth tested nor
    // written, not culled. Every render state is as it was afterwards.
    virtual Result drawScreenQuads(const ScreenVertex* vertices, unsigned quadCount) {
        (void)vertices;
        (void)quadCount;
        return kFail;
    }
    // Copies the back buffer as RGBA bytes, top row first, into rgba, which holds capacity
    // bytes; *width and *height receive its size (also when it does not fit, which fails).
    virtual Result readBackBufferPixels(std::uint8_t* rgba, std::size_t capacity, unsigned* width,
                                        unsigned* height) {
        (void)rgba;
        (void)capacity;
        (void)width;
        (void)height;
        return kFail;
    }

    // The size of the back buffer in pixels.
    virtual Result getBackBufferSize(unsigned* width, unsigned* height) {
        (void)width;
        (void)height;
        return kFail;
    }

    // Off-screen drawing. A device that has none fails these.
    //
    // Makes a target of width x height pixels; flags of kRenderTargetDepth and
    // kRenderTargetLinear.
    virtual Result createRenderTarget(unsigned width, unsigned height, std::uint32_t flags,
                                      RenderTarget** target) {
        (void)width;
        (void)height;
        (void)flags;
        if (target)
            *target = nullptr;
        return kFail;
    }
    // Makes a target of depthOf's size whose depth buffer is depthOf's: draws into either are
    // tested against, and write, the same depths, so that what one pass marked there confines
    // the next pass into the other. depthOf must have a depth buffer of its own; flags: only
    // kRenderTargetLinear.
    virtual Result createRenderTargetSharingDepth(RenderTarget* depthOf, std::uint32_t flags,
                                                  RenderTarget** target) {
        (void)depthOf;
        (void)flags;
        if (target)
            *target = nullptr;
        return kFail;
    }
    // Sends the draws and clears that follow to target (null: the back buffer), over the whole
    // of it. beginScene and present go back to the back buffer. The scissor rectangle becomes
    // the whole of the new target.
    virtual Result setRenderTarget(RenderTarget* target) {
        (void)target;
        return kFail;
    }
    // Runs the effect pass that is begun over the pixels of rects (count of them, each within
    // the current target; empty ones draw nothing), in one draw: each pixel whose centre lies
    // in a rectangle is shaded once for each rectangle that holds it. The pass's vertex stage
    // reads each corner's position in clip space (x, y) from attribute 0. Fails, drawing
    // nothing, when a rectangle reaches beyond the target or no pass is begun.
    virtual Result drawPassOverRects(const ScreenRect* rects, unsigned count) {
        (void)rects;
        (void)count;
        return kFail;
    }
    // While kScissorTestEnable is on, draws and clears change only the pixels of rect, which
    // must lie within the current target.
    virtual Result setScissorRect(const ScreenRect* rect) {
        (void)rect;
        return kFail;
    }

protected:
    virtual ~Device() = default;
};

class GraphicsObject {
public:
    virtual Result getDeviceCaps(unsigned adapter, DeviceType type, Caps* caps) = 0;
    virtual Result getAdapterIdentifier(unsigned adapter, std::uint32_t flags,
                                        AdapterIdentifier* identifier) = 0;
    virtual Result createDevice(unsigned adapter, DeviceType type, WindowHandle focusWindow,
                                std::uint32_t behaviorFlags, PresentParameters* parameters,
                                Device** device) = 0;
    virtual void release() = 0;

protected:
    virtual ~GraphicsObject() = default;
};

// What serves the three entry points below. The library a program links decides the default:
// fluid_gfx serves OpenGL, fluid_gfx_recording serves nothing until a test installs its
// recording backend. Every other operation is a virtual of the objects these create.
class Backend {
public:
    virtual GraphicsObject* createGraphicsObject(std::uint32_t sdkVersion) = 0;
    virtual Result createEffectFromFile(Device* device, const char* path, const void* defines,
                                        void* include, std::uint32_t flags, void* pool,
                                        Effect** effect, Buffer** errors) = 0;
    virtual Result createTextureFromFile(Device* device, const char* path, Texture** texture) = 0;

protected:
    ~Backend() = default;
};

// Makes backend serve the entry points from now on; null goes back to the default. Returns the
// one that served before. Not thread-safe; meant for start-up and tests.
Backend* installBackend(Backend* backend);

// Entry points, served by the installed backend (OpenGL unless a test installs another).
// Null when no graphics object can be had.
GraphicsObject* createGraphicsObject(std::uint32_t sdkVersion);
// Loads and compiles an effect file. On failure *errors, when it can be had, holds the text.
Result createEffectFromFile(Device* device, const char* path, const void* defines, void* include,
                            std::uint32_t flags, void* pool, Effect** effect, Buffer** errors);
// Loads a texture (DDS, BMP, PNG, TGA, JPEG) with a full chain of mipmaps.
Result createTextureFromFile(Device* device, const char* path, Texture** texture);

// Matrix helpers, row-vector convention, right-handed view and projection (depth 0 to 1).
Matrix* matrixRotationX(Matrix* out, float angle);
Matrix* matrixRotationY(Matrix* out, float angle);
Matrix* matrixTranslation(Matrix* out, float x, float y, float z);
Matrix* matrixLookAtRH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up);
Matrix* matrixPerspectiveFovRH(Matrix* out, float fovY, float aspect, float zNear, float zFar);
// out = a * b (a applied first).
Matrix* matrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
// Directions through the upper 3 x 3 of m, no translation, no normalisation.
Vector3* vec3TransformNormalArray(Vector3* out, unsigned outStride, const Vector3* in,
                                  unsigned inStride, const Matrix* m, unsigned count);

}  // namespace gfx
