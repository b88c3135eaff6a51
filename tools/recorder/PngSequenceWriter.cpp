// Each kept frame as a PNG through stb_image_write, written under a temporary name and renamed
// into place when complete (OutputFiles.h); the folder is checked for writing before the first.
#include "tools/recorder/PngSequenceWriter.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "tools/recorder/OutputFiles.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// Turns kept RGBA frames into separate PNG files and can take back what it made. open creates the
// folders, tries a file there and sets up scaler_ and rgb_; write relies on both, so it may run
// only after open has succeeded. write converts into rgb_, streams the encoder's output through
// PngFile and notes each renamed file in written_. finish keeps those files, while abandon uses
// written_ and createdDirectories_ to remove them.
struct PngFile {
    std::FILE* file;
    bool failed;
};

// The encoder's callback has no return value, so a short fwrite is remembered in failed, which
// write checks after encoding.
void appendToFile(void* context, void* data, int size) {
    auto* out = static_cast<PngFile*>(context);
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), out->file) !=
        static_cast<std::size_t>(size))
        out->failed = true;
}

// The unit changes at 1048576 bytes: 524288 gives "512 KiB" and 1572864 gives "1.5 MiB".
std::string sizeText(std::uint64_t bytes) {
    char text[32];
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.0f KiB", double(bytes) / 1024.0);
    return text;
}

}  // namespace

PngSequenceWriter::PngSequenceWriter(std::string directory, PngNamePattern names, unsigned outWidth,
                                     unsigned outHeight)
    : directory_(std::move(directory)),
      names_(std::move(names)),
      outWidth_(outWidth),
      outHeight_(outHeight) {}

// abandon also sets finished_, so a clean-up already done is not repeated here.
PngSequenceWriter::~PngSequenceWriter() {
    if (!finished_)
        abandon();
}

bool PngSequenceWriter::open(unsigned width, unsigned height, SinkError& error) {
    if (outWidth_ == 0) {
        outWidth_ = width;
        outHeight_ = height;
    }
    // Create the missing directories one by one, remembering them so that a failed run can
    // take them away again.
    namespace fs = std::filesystem;
    // Filled from the deepest directory upwards until one exists: for "a/b/" with neither present
    // it holds "a/b", then "a". Creation therefore walks it backwards.
    std::vector<fs::path> missing;
    std::error_code code;
    for (fs::path p = fs::path(directory_).lexically_normal(); !p.empty() && p != p.root_path();
         p = p.parent_path()) {
        if (p.filename().empty())
            continue;  // the trailing slash of "dir/"
        if (fs::exists(p, code))
            break;
        missing.push_back(p);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, code)) {
            // create_directory returns false without an error code when the directory already
            // exists, hence the EEXIST fallback.
            error.message = cannotWrite(directory_, code ? code.value() : EEXIST);
            abandon();
            return false;
        }
        createdDirectories_.push_back(it->string());
    }
    // The loop above stops at anything that exists, including a regular file, so the kind is
    // checked here.
    if (!fs::is_directory(directory_, code)) {
        error.message = cannotWrite(directory_, ENOTDIR);
        abandon();
        return false;
    }
    // Try the first name now, so that an unwritable place is reported before any rendering.
    const std::string probe = temporaryNameFor(names_.nameOf(0));
    // Opening the temporary name leaves an existing picture under the final name untouched.
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) {
        error.message = cannotWrite(directory_, errno);
        abandon();
        return false;
    }
    std::fclose(file);
    removeQuietly(probe);

    if (!scaler_.open(width, height, outWidth_, outHeight_, AV_PIX_FMT_RGB24)) {
        error.message = "cannot scale " + std::to_string(width) + "x" + std::to_string(height) +
                        " pictures to " + std::to_string(outWidth_) + "x" +
                        std::to_string(outHeight_);
        abandon();
        return false;
    }
    // Three bytes per pixel without row padding, matching the stride in write; 320x240 takes
    // 230400 bytes.
    rgb_.assign(std::size_t(outWidth_) * outHeight_ * 3, 0);
    return true;
}

bool PngSequenceWriter::write(std::uint64_t frameNumber, const std::uint8_t* rgba,
                              SinkError& error) {
    std::uint8_t* const planes[1] = {rgb_.data()};
    const int strides[1] = {static_cast<int>(outWidth_ * 3)};
    scaler_.convert(rgba, planes, strides);

    const std::string name = names_.nameOf(frameNumber);
    const std::string temporary = temporaryNameFor(name);
    PngFile out{std::fopen(temporary.c_str(), "wb"), false};
    if (!out.file) {
        error.message = cannotWrite(name, errno);
        return false;
    }
    const int encoded =
        stbi_write_png_to_func(appendToFile, &out, static_cast<int>(outWidth_),
                               static_cast<int>(outHeight_), 3, rgb_.data(), strides[0]);
    // The position after the last byte is the file's size; it must be read while the stream is
    // still open.
    const long size = std::ftell(out.file);
    // fclose flushes buffered bytes, so a full disk may show only here.
    const bool closed = std::fclose(out.file) == 0;
    if (!encoded || out.failed || !closed) {
        error.message = cannotWrite(name, errno ? errno : EIO);
        removeQuietly(temporary);
        return false;
    }
    if (!commitOutput(temporary, name, error.message))
        return false;
    // Listed only after the rename, so abandon does not delete a name whose own write failed.
    written_.push_back(name);
    bytesWritten_ += size > 0 ? static_cast<std::uint64_t>(size) : 0;
    return true;
}

// Each write has already renamed its file, so nothing is pending; the flag keeps the destructor
// from deleting the result.
bool PngSequenceWriter::finish(SinkError&) {
    finished_ = true;
    return true;
}

void PngSequenceWriter::abandon() {
    // Files go before directories, because rmdir refuses a directory that is not empty.
    for (const std::string& name : written_)
        removeQuietly(name);
    written_.clear();
    // Innermost first; a directory that holds something else stays.
    for (auto it = createdDirectories_.rbegin(); it != createdDirectories_.rend(); ++it)
        ::rmdir(it->c_str());
    createdDirectories_.clear();
    finished_ = true;
}

std::string PngSequenceWriter::summary() const {
    std::string text = std::to_string(written_.size()) + " PNG files, " +
                       std::to_string(outWidth_) + "x" + std::to_string(outHeight_) + ", " +
                       sizeText(bytesWritten_);
    if (!written_.empty())
        text += ", " + written_.front() + " to " + written_.back();
    return text;
}
