/*
 * Saves the device's back buffer as a PNG file. saveScreenshot reads the pixels, makes them
 * opaque, has createScreenshotFile claim an unused name, and lets the encoder stream through
 * PngWriter into that descriptor. Pixels are read before the file is created, so a failed read
 * leaves nothing on disk. Failures come back as a message in the result, and the hook runs only
 * after a complete save.
 */
#include "scene/Screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#ifndef O_BINARY
// Only some platforms, such as Windows, define this flag; there it stops newline translation,
// which would corrupt the PNG bytes.
#define O_BINARY 0
#endif

namespace {
ScreenshotSavedHook savedHook = nullptr;

std::string pathIn(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

// Receives the PNG from stb_image_write and writes it to the file, keeping the first error.
struct PngWriter {
    int descriptor;
    int error = 0;
    // The encoder's callback returns nothing, so a failure is kept in error for saveScreenshot to
    // check. The loop continues after a partial write, retries one interrupted by a signal, and
    // writes nothing more once an error is stored.
    static void write(void* context, void* data, int size) {
        auto* self = static_cast<PngWriter*>(context);
        const auto* bytes = static_cast<const char*>(data);
        while (size > 0 && self->error == 0) {
            const auto written = ::write(self->descriptor, bytes, unsigned(size));
            if (written < 0) {
                if (errno != EINTR)
                    self->error = errno;
                continue;
            }
            bytes += written;
            size -= int(written);
        }
    }
};
}  // namespace

std::string screenshotBaseName(const std::tm& t) {
    char name[64];
    std::snprintf(name, sizeof name, "fluid-%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

std::string screenshotFileName(const std::string& base, int attempt) {
    return attempt == 0 ? base + ".png" : base + "-" + std::to_string(attempt) + ".png";
}

CreatedFile createScreenshotFile(const std::string& folder, const std::string& base) {
    CreatedFile file;
    for (int attempt = 0; attempt < kScreenshotAttempts; ++attempt) {
        file.name = screenshotFileName(base, attempt);
        const std::string path = pathIn(folder, file.name);
        // O_EXCL makes the existence check and the creation one step, so two processes saving in
        // the same second cannot get the same file.
        file.descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0644);
        if (file.descriptor >= 0) {
            file.error = 0;
            return file;
        }
        file.error = errno;
        // Only a taken name is worth another attempt; a missing folder or denied permission would
        // fail for every name.
        if (file.error != EEXIST)
            return file;
    }
    // Reached when all names are taken: descriptor is -1, error is EEXIST and name is the last one
    // tried, ending in "-999.png".
    return file;
}

ScreenshotResult saveScreenshot(gfx::Device* device, const std::string& folder,
                                const std::tm& localTime) {
    ScreenshotResult result;
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // The first call passes no buffer and only asks for the size; the second, below, fills the
    // buffer allocated from it.
    if (device)
        device->readBackBufferPixels(nullptr, 0, &width, &height);
    rgba.resize(std::size_t(width) * height * 4);
    if (!device || width == 0 || height == 0 ||
        device->readBackBufferPixels(rgba.data(), rgba.size(), &width, &height) != gfx::kOk) {
        result.message = "screenshot not saved: the picture could not be read";
        return result;
    }
    // The window shows the picture opaque, whatever alpha the blending left in the buffer.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 0xFF;

    const CreatedFile file = createScreenshotFile(folder, screenshotBaseName(localTime));
    result.name = file.name;
    if (file.descriptor < 0) {
        result.message = "screenshot not saved: " + pathIn(folder, file.name) + ": " +
                         std::strerror(file.error ? file.error : EEXIST);
        result.name.clear();
        return result;
    }
    PngWriter writer{file.descriptor};
    const int encoded = stbi_write_png_to_func(&PngWriter::write, &writer, int(width), int(height),
                                               4, rgba.data(), int(width) * 4);
    // close can report a write error that was delayed until now, so its result counts too, but an
    // earlier error is kept because it is nearer the cause.
    if (::close(file.descriptor) != 0 && writer.error == 0)
        writer.error = errno;
    const std::string path = pathIn(folder, file.name);
    // Both checks are needed: the encoder does not learn of failed writes, and its own failure
    // sets no errno.
    if (!encoded || writer.error != 0) {
        // A cut PNG is of no use, and would hold its name.
        std::remove(path.c_str());
        result.message = "screenshot not saved: " + path + ": " +
                         (writer.error ? std::strerror(writer.error) : "the PNG encoder failed");
        return result;
    }
    result.saved = true;
    result.message = "saved " + path;
    if (savedHook)
        savedHook(path.c_str(), file.name.c_str());
    return result;
}

void setScreenshotSavedHook(ScreenshotSavedHook hook) {
    savedHook = hook;
}
ScreenshotSavedHook screenshotSavedHook() {
    return savedHook;
}
