// Start-up of the graphics objects: graphics object, vertex shader check, device with its present
// parameters and fixed render states, and the effect beside the executable. Each failure shows
// its message and leaves what was created for release().
#include "gfx/Render.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "gfx/MessageBox.h"
#include "gfx/platform/ExecutableDirectory.h"
#include "gfx/platform/InstalledAssets.h"

// Fills the one global Render in a fixed chain: the graphics object answers the capability query
// and creates the device, and the device is then needed to load the effect. The three pointers are
// the shared state, and non-null means held, so init() sets a pointer back to null when its
// creation fails, and release() relies on that. init() overwrites the pointers without releasing
// them, so call release() before running it again.
Render render;

namespace {

// Receives the formatted shader-model message.
char messageBuffer[2048];

const char* const kErrorCaption = "エラー";
const char* const kEffectCaption = "シェーダーコンパイルエラー";
const char* const kEffectUnreadable = "エフェクトファイルを読み込めませんでした";

}  // namespace

bool Render::init(gfx::WindowHandle window, unsigned width, unsigned height, bool windowed) {
    d3d = gfx::createGraphicsObject(gfx::kSdkVersion);
    if (!d3d) {
        showMessageBox(window, "Direct3Dの初期化に失敗しました.", kErrorCaption);
        return false;
    }

    gfx::Caps caps;
    d3d->getDeviceCaps(0, gfx::kDeviceHal, &caps);
    // The version is one packed number with the major above the minor, so a single comparison
    // ranks 2.x below 3.0.
    if (caps.vertexShaderVersion < gfx::vertexShaderVersion(3, 0)) {
        gfx::AdapterIdentifier identifier;
        d3d->getAdapterIdentifier(0, 0, &identifier);
        // The description need not be terminated within its 512 characters.
        const int descriptionLength =
            static_cast<int>(strnlen(identifier.description, sizeof identifier.description));
        // The precision in %.*s stops the read at descriptionLength, so no terminator is needed.
        // Major is bits 8 to 15 and minor the low byte: low bits 0x0201 print as 2.1.
        std::snprintf(messageBuffer, sizeof messageBuffer,
                      "ハードウェアが ShaderModel 3.0 に対応していません。\n%.*sは ShaderModel "
                      "%d.%d までの対応です。",
                      descriptionLength, identifier.description,
                      static_cast<int>((caps.vertexShaderVersion >> 8) & 0xFF),
                      static_cast<int>(caps.vertexShaderVersion & 0xFF));
        showMessageBox(window, messageBuffer, kErrorCaption);
        return false;
    }

    gfx::PresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = gfx::kFormatA8R8G8B8;
    parameters.backBufferCount = 2;
    parameters.multiSampleType = 0;
    parameters.multiSampleQuality = 0;
    parameters.swapEffect = gfx::kSwapEffectDiscard;
    parameters.deviceWindow = nullptr;
    parameters.windowed = windowed ? 1 : 0;
    // Asks for a depth buffer along with the device; the kZEnable state set further down needs one
    // to test against.
    parameters.enableAutoDepthStencil = 1;
    parameters.autoDepthStencilFormat = gfx::kFormatD16;
    parameters.flags = 0;
    parameters.fullScreenRefreshRateInHz = 0;
    parameters.presentationInterval = gfx::kPresentIntervalOne;

    // One retry with exactly the same arguments.
    if (d3d->createDevice(0, gfx::kDeviceHal, window, gfx::kCreateHardwareVertexProcessing,
                          &parameters, &device) != gfx::kOk) {
        // Whatever the failed call left in device must not count as held, or release() would call
        // through it.
        device = nullptr;
        if (d3d->createDevice(0, gfx::kDeviceHal, window, gfx::kCreateHardwareVertexProcessing,
                              &parameters, &device) != gfx::kOk) {
            device = nullptr;
            showMessageBox(window, "Direct3Dデバイスを初期化できませんでした.", kErrorCaption);
            return false;
        }
    }

    device->setRenderState(gfx::kCullMode, gfx::kCullNone);
    device->setRenderState(gfx::kLighting, 0);
    device->setRenderState(gfx::kZEnable, gfx::kZbTrue);

    // Without memory for the path or the message the effect is not loaded, and the message
    // goes without the path.
    std::string path;
    try {
        path = platform::assetPath(platform::executableDirectory() + "shader.bin", "shader.bin");
    } catch (const std::bad_alloc&) {
        showMessageBox(window, kEffectUnreadable, kEffectCaption);
        return false;
    }
    // Starts null so that, after a failure, a non-null value means the loader supplied its own
    // error text.
    gfx::Buffer* errors = nullptr;
    if (gfx::createEffectFromFile(device, path.c_str(), nullptr, nullptr,
                                  gfx::kShaderSkipValidation, nullptr, &effect,
                                  &errors) == gfx::kOk)
        return true;
    effect = nullptr;
    if (errors) {
        // The text lives inside the buffer, so the buffer is released only after the message has
        // been shown.
        showMessageBox(window, errors->getBufferPointer(), kEffectCaption);
        errors->release();
        return false;
    }
    // No error text came back, so the message names the path that was tried. Joining the strings
    // allocates; if that fails, the fixed text is shown alone.
    try {
        const std::string text = std::string(kEffectUnreadable) + ": " + path;
        showMessageBox(window, text.c_str(), kEffectCaption);
    } catch (const std::bad_alloc&) {
        showMessageBox(window, kEffectUnreadable, kEffectCaption);
    }
    return false;
}

// Goes in reverse order of creation, so nothing outlives the object that made it. Nulling each
// pointer makes a repeat call do nothing, which matters because the destructor calls this again.
void Render::release() {
    if (effect) {
        effect->release();
        effect = nullptr;
    }
    if (device) {
        device->release();
        device = nullptr;
    }
    if (d3d) {
        d3d->release();
        d3d = nullptr;
    }
}
