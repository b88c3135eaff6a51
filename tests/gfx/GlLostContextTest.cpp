// OpenGL objects released while their context is lost forget their names instead of deleting
// them, and delete them as before while it is not. A real context under Xvfb stands in for one
// the window system took away: the device's context only says it is lost, so the names can be
// looked up on it afterwards.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "gfx/gl/ContextSource.h"
#include "gfx/gl/GlDevice.h"
#include "gfx/gl/GlEffect.h"
#include "gfx/gl/GlRenderTarget.h"
#include "gfx/gl/GlTexture.h"
#include "gfx/gl/SdlContextSource.h"

namespace {

using gfx::gl::Context;

// A context the test keeps, lent to a device, lost when the test says so.
class LentContext final : public Context {
public:
    LentContext(Context& real, const bool& lost) : real_(real), lost_(lost) {}
    gfx::WindowHandle window() const override { return real_.window(); }
    void drawableSize(int& width, int& height) const override { real_.drawableSize(width, height); }
    bool setSwapInterval(int interval) override { return real_.setSwapInterval(interval); }
    int refreshRate() const override { return real_.refreshRate(); }
    void swap() override { real_.swap(); }
    bool lost() const override { return lost_; }

private:
    Context& real_;
    const bool& lost_;
};

// The number of program names in use among the first 1024.
int livePrograms() {
    int count = 0;
    for (GLuint name = 1; name <= 1024; ++name)
        count += glIsProgram(name) == GL_TRUE ? 1 : 0;
    return count;
}

TEST(GlLostContext, ReleasedObjectsForgetTheirNamesOnlyWhileTheContextIsLost) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_TRUE(gfx::prepareWindowSystem()) << SDL_GetError();
    SDL_Window* window =
        SDL_CreateWindow("lost context", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 64, 64,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    gfx::gl::ContextSource& source = gfx::gl::defaultContextSource();
    std::string error;
    ASSERT_TRUE(source.start(error)) << error;
    std::unique_ptr<Context> real = source.createContext(window, error);
    ASSERT_NE(real, nullptr) << error;

    for (const bool lostAtRelease : {true, false}) {
        SCOPED_TRACE(lostAtRelease ? "released while lost" : "released while current");
        bool lost = false;
        auto* device = new gfx::gl::GlDevice(std::make_unique<LentContext>(*real, lost));
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        ASSERT_TRUE(device->init(parameters, GL_DEPTH_COMPONENT16));
        const int programsBefore = livePrograms();

        const gfx::VertexElement elements[] = {
            {0, 0, gfx::kDeclTypeFloat4, gfx::kDeclMethodDefault, gfx::kDeclUsagePosition, 0},
            gfx::kDeclEnd};
        gfx::VertexDeclaration* declaration = nullptr;
        ASSERT_EQ(device->createVertexDeclaration(elements, &declaration), gfx::kOk);
        gfx::Texture* texture = nullptr;
        ASSERT_EQ(gfx::gl::createTexture(device, FLUID_ASSET_DIR "/graph.bmp", &texture), gfx::kOk);
        gfx::Effect* effect = nullptr;
        gfx::Buffer* errors = nullptr;
        ASSERT_EQ(gfx::gl::createEffect(device, FLUID_ASSET_DIR "/shader.bin", &effect, &errors),
                  gfx::kOk)
            << (errors ? errors->getBufferPointer() : "");
        gfx::RenderTarget* target = nullptr;
        ASSERT_EQ(device->createRenderTarget(32, 32, gfx::kRenderTargetDepth, &target), gfx::kOk);
        ASSERT_EQ(device->setRenderTarget(target), gfx::kOk);  // released while current
        const GLuint framebufferName = static_cast<gfx::gl::GlRenderTarget*>(target)->framebuffer();
        const GLuint targetTexture = static_cast<gfx::gl::GlTexture*>(target->texture())->id;
        ASSERT_TRUE(glIsFramebuffer(framebufferName));
        ASSERT_TRUE(glIsTexture(targetTexture));
        const int effectPrograms = livePrograms() - programsBefore;
        ASSERT_GT(effectPrograms, 0);
        const GLuint vao = static_cast<gfx::gl::GlDeclaration*>(declaration)->vao;
        const GLuint textureName = static_cast<gfx::gl::GlTexture*>(texture)->id;
        ASSERT_TRUE(glIsVertexArray(vao));
        ASSERT_TRUE(glIsTexture(textureName));

        lost = lostAtRelease;
        effect->release();
        target->release();
        texture->release();
        declaration->release();
        device->release();  // the last reference: the device goes too

        EXPECT_EQ(glIsVertexArray(vao) == GL_TRUE, lostAtRelease);
        EXPECT_EQ(glIsTexture(textureName) == GL_TRUE, lostAtRelease);
        EXPECT_EQ(glIsFramebuffer(framebufferName) == GL_TRUE, lostAtRelease);
        EXPECT_EQ(glIsTexture(targetTexture) == GL_TRUE, lostAtRelease);
        EXPECT_EQ(livePrograms(), lostAtRelease ? programsBefore + effectPrograms : 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        if (lostAtRelease) {
            // On a context really lost these would have died with it.
            glDeleteVertexArrays(1, &vao);
            glDeleteTextures(1, &textureName);
            glDeleteFramebuffers(1, &framebufferName);
            glDeleteTextures(1, &targetTexture);
            for (GLuint name = 1; name <= 1024; ++name)
                if (glIsProgram(name))
                    glDeleteProgram(name);
        }
    }

    real.reset();
    source.stop();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
