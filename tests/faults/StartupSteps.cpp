// The start-up steps of the test-only program variants, named in the record of a fault
// (StartupFaults.h): each function below stands in for one of the programs' own functions through
// -Wl,--wrap=<its mangled name>, names the step for as long as the call runs and calls the real
// function, which the linker offers as __real_<mangled name>.
//
// The linker knows these functions only by their mangled names, so each wrapper and each real
// function is declared here with the type the function has in its own header:
//   - Signature<&function> is that type, a member function taking its object first (as the
//     ABI passes it), and a static_assert holds each wrapper to it: a function whose parameters,
//     result or kind change no longer compiles here;
//   - nameEveryWrappedFunction calls each function by its C++ name, so that the compiler writes
//     the mangled name itself and --wrap turns the call into one of __wrap_<that name>: the link
//     fails unless the label on the wrapper spells the compiler's name, and unless
//     tests/faults/CMakeLists.txt wraps that same name (otherwise __real_<name> is missing).
#include <type_traits>

#include "app/ProgramWindow.h"
#include "fluid/Fluid.h"
#include "gfx/GraphicsApi.h"
#include "gfx/Render.h"
#include "scene/Game.h"
#include "scene/WaterView.h"
#include "tests/faults/StartupFaults.h"

namespace startup_faults {

template <typename F>
struct SymbolSignature;
template <typename R, typename... A>
struct SymbolSignature<R (*)(A...)> {
    using Type = R(A...);
};
template <typename R, typename C, typename... A>
struct SymbolSignature<R (C::*)(A...)> {
    using Type = R(C*, A...);
};
// The type of function as its symbol is called: for a member function, with the object first.
template <auto function>
using Signature = typename SymbolSignature<decltype(function)>::Type;

// The real functions. External linkage, so that the labels are the symbols' names.
Signature<&createProgramWindow> realCreateProgramWindow __asm__("__real__Z19createProgramWindowii");
Signature<&Render::init> realRenderInit __asm__("__real__ZN6Render4initEPvjjb");
Signature<&gfx::createGraphicsObject> realCreateGraphicsObject __asm__(
    "__real__ZN3gfx20createGraphicsObjectEj");
Signature<&gfx::createEffectFromFile> realCreateEffectFromFile __asm__(
    "__real__ZN3gfx20createEffectFromFileEPNS_6DeviceEPKcPKvPvjS6_PPNS_6EffectEPPNS_6BufferE");
Signature<&Game::init> realGameInit __asm__("__real__ZN4Game4initEv");
Signature<&WaterView::createGraphics> realWaterViewCreateGraphics __asm__(
    "__real__ZN9WaterView14createGraphicsEv");
Signature<&Fluid::init> realFluidInit __asm__("__real__ZN5Fluid4initEv");
Signature<&gfx::createTextureFromFile> realCreateTextureFromFile __asm__(
    "__real__ZN3gfx21createTextureFromFileEPNS_6DeviceEPKcPPNS_7TextureE");

// The wrappers, declared with their labels, then defined.
Signature<&createProgramWindow> wrapCreateProgramWindow __asm__("__wrap__Z19createProgramWindowii");
Signature<&Render::init> wrapRenderInit __asm__("__wrap__ZN6Render4initEPvjjb");
Signature<&gfx::createGraphicsObject> wrapCreateGraphicsObject __asm__(
    "__wrap__ZN3gfx20createGraphicsObjectEj");
Signature<&gfx::createEffectFromFile> wrapCreateEffectFromFile __asm__(
    "__wrap__ZN3gfx20createEffectFromFileEPNS_6DeviceEPKcPKvPvjS6_PPNS_6EffectEPPNS_6BufferE");
Signature<&Game::init> wrapGameInit __asm__("__wrap__ZN4Game4initEv");
Signature<&WaterView::createGraphics> wrapWaterViewCreateGraphics __asm__(
    "__wrap__ZN9WaterView14createGraphicsEv");
Signature<&Fluid::init> wrapFluidInit __asm__("__wrap__ZN5Fluid4initEv");
Signature<&gfx::createTextureFromFile> wrapCreateTextureFromFile __asm__(
    "__wrap__ZN3gfx21createTextureFromFileEPNS_6DeviceEPKcPPNS_7TextureE");

SDL_Window* wrapCreateProgramWindow(int clientWidth, int clientHeight) {
    Step step("window");
    return realCreateProgramWindow(clientWidth, clientHeight);
}

bool wrapRenderInit(Render* self, gfx::WindowHandle window, unsigned width, unsigned height,
                    bool windowed) {
    Step step("render");
    return realRenderInit(self, window, width, height, windowed);
}

gfx::GraphicsObject* wrapCreateGraphicsObject(std::uint32_t sdkVersion) {
    Step step("graphics object");
    return realCreateGraphicsObject(sdkVersion);
}

gfx::Result wrapCreateEffectFromFile(gfx::Device* device, const char* path, const void* defines,
                                     void* include, std::uint32_t flags, void* pool,
                                     gfx::Effect** effect, gfx::Buffer** errors) {
    Step step("effect");
    return realCreateEffectFromFile(device, path, defines, include, flags, pool, effect, errors);
}

bool wrapGameInit(Game* self) {
    Step step("scene");
    return realGameInit(self);
}

bool wrapWaterViewCreateGraphics(WaterView* self) {
    Step step(kWaterViewStep);
    return realWaterViewCreateGraphics(self);
}

bool wrapFluidInit(Fluid* self) {
    Step step("particles");
    return realFluidInit(self);
}

gfx::Result wrapCreateTextureFromFile(gfx::Device* device, const char* path,
                                      gfx::Texture** texture) {
    Step step("texture");
    return realCreateTextureFromFile(device, path, texture);
}

// A definition above whose parameters differ from its function's would be an overload with a name
// of its own, leaving the labelled wrapper undefined: each must be the labelled declaration.
static_assert(std::is_same_v<decltype(wrapCreateProgramWindow), Signature<&createProgramWindow>>);
static_assert(std::is_same_v<decltype(wrapRenderInit), Signature<&Render::init>>);
static_assert(
    std::is_same_v<decltype(wrapCreateGraphicsObject), Signature<&gfx::createGraphicsObject>>);
static_assert(
    std::is_same_v<decltype(wrapCreateEffectFromFile), Signature<&gfx::createEffectFromFile>>);
static_assert(std::is_same_v<decltype(wrapGameInit), Signature<&Game::init>>);
static_assert(
    std::is_same_v<decltype(wrapWaterViewCreateGraphics), Signature<&WaterView::createGraphics>>);
static_assert(std::is_same_v<decltype(wrapFluidInit), Signature<&Fluid::init>>);
static_assert(
    std::is_same_v<decltype(wrapCreateTextureFromFile), Signature<&gfx::createTextureFromFile>>);

// Never called; see the top of the file. Game::init is virtual: the qualified call names its
// symbol rather than reaching it through the object's table.
[[gnu::used]] void nameEveryWrappedFunction(Render* renderer, Game* game, WaterView* view,
                                            Fluid* fluid) {
    createProgramWindow(0, 0);
    renderer->init(nullptr, 0, 0, false);
    gfx::createGraphicsObject(0);
    gfx::createEffectFromFile(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    game->Game::init();
    view->createGraphics();
    fluid->init();
    gfx::createTextureFromFile(nullptr, nullptr, nullptr);
}

}  // namespace startup_faults
