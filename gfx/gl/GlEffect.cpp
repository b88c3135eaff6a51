// Effects on the OpenGL device; see GlEffect.h.
#include "gfx/gl/GlEffect.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gfx/formats/EffectFile.h"
#include "gfx/gl/GlApi.h"
#include "gfx/gl/GlDevice.h"
#include "gfx/gl/GlTexture.h"

namespace gfx::gl {

namespace {

// The text of a failed load, handed to the caller.
class TextBuffer final : public Buffer {
public:
    // The pointer handed out points into text_, so it dies with release().
    explicit TextBuffer(std::string text) : text_(std::move(text)) {}
    const char* getBufferPointer() override { return text_.c_str(); }
    void release() override { delete this; }

private:
    std::string text_;
};

// Keeps parameter values in values_ and hands them to OpenGL when a pass needs them. The calls
// nest: begin, beginPass, any commitChanges, endPass, end; a call out of that order returns kFail.
// A parameter has one index, shared by fx_.parameters, values_ and each program's
// parameterLocations.
class GlEffect final : public Effect, public DeviceChild {
public:
    GlEffect(GlDevice* device, EffectDescription description)
        : DeviceChild(device), fx_(std::move(description)) {
        // One value per parameter at the same index, starting as zeros and no texture.
        values_.resize(fx_.parameters.size());
    }
    ~GlEffect() override {
        // The device may hold a pointer into programs_, which is about to go. It is cleared even
        // on a lost context, since that takes no OpenGL call.
        device()->setActivePass(nullptr);
        if (device()->contextLost())
            return;
        // OpenGL puts off deleting a program that is still current, so none is left in use first.
        glUseProgram(0);
        for (auto& t : programs_)
            for (auto& p : t)
                glDeleteProgram(p.program);
    }

    // Compiles every pass of every technique; on failure the compiler's text.
    bool build(const std::string& path, std::string& error);

    Handle getParameterByName(Handle parent, const char* name) override {
        // Parameters have no children here: a lookup below a parent finds nothing.
        if (parent || !name)
            return nullptr;
        return fx_.findParameter(name);
    }
    // Stores the value without an OpenGL call; a pass already begun sees it after commitChanges.
    Result setMatrix(Handle h, const Matrix* value) override {
        const int i = index(h, ParameterType::kFloat4x4);
        if (i < 0 || !value)
            return kFail;
        // 64 bytes are the 16 floats of the matrix, kept in memory order; send() passes them on
        // untransposed.
        std::memcpy(values_[i].floats, &value->m[0][0], 64);
        return kOk;
    }
    Result setVector(Handle h, const Vector4* value) override {
        const int i = index(h, ParameterType::kFloat4);
        if (i < 0 || !value)
            return kFail;
        std::memcpy(values_[i].floats, &value->x, 16);
        return kOk;
    }
    Result setTexture(Handle h, Texture* texture) override {
        const int i = index(h, ParameterType::kTexture);
        if (i < 0)
            return kFail;
        // Just the pointer is kept, with no reference on the texture; send() asks the device
        // whether it is still alive. Null is accepted and leaves the unit empty.
        values_[i].texture = texture;
        return kOk;
    }
    Result setTechnique(const char* name) override {
        const EffectTechnique* t = name ? fx_.findTechnique(name) : nullptr;
        if (!t)
            return kFail;
        // The distance from the first technique is its index, which also picks the row of
        // programs_. An unknown name has returned above, leaving the current technique as it was.
        technique_ = int(t - fx_.techniques.data());
        return kOk;
    }
    Result begin(unsigned* passCount, std::uint32_t) override {
        if (begun_)
            return kFail;
        begun_ = true;
        if (passCount)
            *passCount = unsigned(fx_.techniques[technique_].passes.size());
        return kOk;
    }
    Result beginPass(unsigned pass) override {
        // Refuses a pass outside begin, one inside another pass, and a number past the last: with
        // 2 passes, 0 and 1 are valid.
        if (!begun_ || pass_ || pass >= programs_[technique_].size())
            return kFail;
        pass_ = &programs_[technique_][pass];
        // The program has to be current before send(), because the glUniform calls write to the
        // current program.
        glUseProgram(pass_->program);
        device()->setActivePass(pass_);
        send();
        return kOk;
    }
    Result commitChanges() override {
        if (!pass_)
            return kFail;
        send();
        return kOk;
    }
    Result endPass() override {
        if (!pass_)
            return kFail;
        // The program stays current in OpenGL; what ends is the device's and the effect's hold on
        // the pass.
        pass_ = nullptr;
        device()->setActivePass(nullptr);
        return kOk;
    }
    Result end() override {
        if (!begun_ || pass_)
            return kFail;
        begun_ = false;
        return kOk;
    }
    void release() override { delete this; }

private:
    struct Value {
        float floats[16] = {};
        Texture* texture = nullptr;
    };

    // Index of the parameter h names when it has the given type, else -1.
    int index(Handle h, ParameterType type) const {
        const EffectParameter* p = fx_.parameterAt(h);
        // A handle of another type gives -1, so setVector on a texture parameter fails instead of
        // overwriting its value.
        return p && p->type == type ? int(p - fx_.parameters.data()) : -1;
    }

    // Sends every stored value to the current program, changed or not, so pass_ must be set and
    // its program in use. Textures take units in parameter order: with a matrix, texture A, a
    // vector and texture B, A is bound to unit 0 and B to unit 1, the units build() gave the
    // samplers.
    void send() {
        GLint unit = 0;
        for (std::size_t i = 0; i < fx_.parameters.size(); ++i) {
            const GLint location = pass_->parameterLocations[i];
            const ParameterType type = fx_.parameters[i].type;
            if (type == ParameterType::kTexture) {
                // A texture released since it was set is no longer bound.
                const Texture* t = values_[i].texture;
                // The pointer may be stale, so it is looked up in the device's set before anything
                // is read through it.
                const auto* gl =
                    t && device()->textureAlive(t) ? static_cast<const GlTexture*>(t) : nullptr;
                // The unit advances even when this program does not use the texture, or later
                // textures would miss their samplers.
                glActiveTexture(GL_TEXTURE0 + unit++);
                glBindTexture(GL_TEXTURE_2D, gl ? gl->id : 0);
                continue;
            }
            if (location < 0)
                continue;
            if (type == ParameterType::kFloat4x4)
                glUniformMatrix4fv(location, 1, GL_FALSE, values_[i].floats);
            else
                glUniform4fv(location, 1, values_[i].floats);
        }
        // Read from the device at each send, so a change of render target reaches the shader at
        // the next beginPass or commitChanges.
        if (pass_->viewportLocation >= 0)
            glUniform2f(pass_->viewportLocation, device()->width(), device()->height());
        const int sprite = device()->pointSprite() ? 1 : 0;
        if (pass_->pointSpriteLocation >= 0)
            glUniform1i(pass_->pointSpriteLocation, sprite);
        // Recorded even when the program has no such uniform. The initial -1 equals neither state,
        // so it marks a program that has been sent nothing.
        pass_->pointSpriteSent = sprite;
    }

    EffectDescription fx_;
    std::vector<Value> values_;
    // pass_ and the device point at elements in here, so it must not grow or shrink once build()
    // is done.
    std::vector<std::vector<PassProgram>> programs_;  // by technique, then pass
    int technique_ = 0;
    bool begun_ = false;
    PassProgram* pass_ = nullptr;
};

// What every stage's text starts with: the shading language of the context. WebGL2 speaks that of
// OpenGL ES 3.0, which also wants default precisions; high ones keep the sprite sizes and the
// depth remapping of the vertex stage as exact as on the desktop.
#if FLUID_GL_ES
constexpr char kStageHeader[] =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
#else
constexpr char kStageHeader[] = "#version 330 core\n";
#endif

// Returns a shader the caller must delete, or 0 with the compiler's text in log; a failed shader
// is deleted here.
GLuint compileStage(GLenum stage, const std::string& text, std::string& log) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE, length = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (!ok) {
        // The reported length counts the closing zero and may be 0; at least one byte keeps the
        // buffer valid for strlen below.
        log.assign(std::size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        // Cuts the text at its first zero: a message of 3 characters comes in a buffer of 4 and
        // ends with size 3.
        log.resize(std::strlen(log.c_str()));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Needs the context current. It stops at the first failure and leaves the programs made so far in
// programs_, where the destructor finds them.
bool GlEffect::build(const std::string& path, std::string& error) {
    for (const auto& technique : fx_.techniques) {
        programs_.emplace_back();
        for (std::size_t p = 0; p < technique.passes.size(); ++p) {
            const EffectPass& pass = technique.passes[p];
            const std::string where =
                path + ": technique " + technique.name + ", pass " + std::to_string(p);
            std::string log;
            const EffectSource* vs = fx_.findSource(pass.vertexSource);
            const EffectSource* fs = fx_.findSource(pass.fragmentSource);
            GLuint vertex = compileStage(GL_VERTEX_SHADER, stageText(fx_, *vs, kStageHeader), log);
            if (!vertex) {
                error = where + ", vertex source " + vs->name + ":\n" + log;
                return false;
            }
            GLuint fragment =
                compileStage(GL_FRAGMENT_SHADER, stageText(fx_, *fs, kStageHeader), log);
            if (!fragment) {
                // Not attached to a program yet, so nothing else would delete it.
                glDeleteShader(vertex);
                error = where + ", fragment source " + fs->name + ":\n" + log;
                return false;
            }
            PassProgram program;
            program.program = glCreateProgram();
            programs_.back().push_back(program);  // deleted with the effect from here on
            GLuint id = program.program;
            glAttachShader(id, vertex);
            glAttachShader(id, fragment);
            glLinkProgram(id);
            // An attached shader is merely marked by this and goes when its program is deleted.
            glDeleteShader(vertex);
            glDeleteShader(fragment);
            GLint ok = GL_FALSE, length = 0;
            glGetProgramiv(id, GL_LINK_STATUS, &ok);
            if (!ok) {
                glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
                log.assign(std::size_t(std::max(length, 1)), '\0');
                glGetProgramInfoLog(id, GLsizei(log.size()), nullptr, log.data());
                log.resize(std::strlen(log.c_str()));
                error = where + ", linking " + vs->name + " with " + fs->name + ":\n" + log;
                return false;
            }
            // The vector holds a copy of program, so the locations must be written to that copy.
            PassProgram& stored = programs_.back().back();
            // Sampler units are set through glUniform1i, which needs the program current. They
            // stay with the program, so send() has just the textures to bind.
            glUseProgram(id);
            GLint unit = 0;
            for (const auto& parameter : fx_.parameters) {
                const GLint location = glGetUniformLocation(id, parameter.name.c_str());
                // Pushed even when it is -1, to keep the list in step with the parameter indices.
                stored.parameterLocations.push_back(location);
                if (parameter.type == ParameterType::kTexture) {
                    if (location >= 0)
                        glUniform1i(location, unit);
                    // Counted whether or not the sampler is used, exactly as send() counts.
                    ++unit;
                }
            }
            // These two are filled from the device's state and are not looked up among the
            // effect's parameters; -1 makes send() skip them.
            stored.pointSpriteLocation = glGetUniformLocation(id, "gfxPointSprite");
            stored.viewportLocation = glGetUniformLocation(id, "gfxViewportSize");
        }
    }
    glUseProgram(0);
    return true;
}

}  // namespace

Result createEffect(Device* device, const char* path, Effect** effect, Buffer** errors) {
    // Both results are cleared first, so a failure never leaves the caller an old pointer.
    if (errors)
        *errors = nullptr;
    if (effect)
        *effect = nullptr;
    // Without memory for the text the caller is left without it and says so itself.
    auto fail = [&](std::string text) {
        if (errors)
            *errors = new (std::nothrow) TextBuffer(std::move(text));
        return kFail;
    };
    // The cast gives null for a null device as well as for one of another kind.
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (!gl || !effect)
        return fail("no OpenGL device to compile the effect on");
    GlEffect* fx = nullptr;
    try {
        EffectReadResult read = readEffectFile(path);
        if (!read.ok)
            return fail(read.error);
        // The effect takes over the description and holds a reference on the device from here.
        fx = new GlEffect(gl, std::move(read.effect));
        std::string error;
        if (!fx->build(path, error)) {
            fx->release();
            return fail(error);
        }
    } catch (const std::bad_alloc&) {
        if (fx)
            fx->release();
        return kFail;
    }
    *effect = fx;
    return kOk;
}

}  // namespace gfx::gl
