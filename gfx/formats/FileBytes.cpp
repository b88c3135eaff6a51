/*
 * Reads a file in 64 KiB pieces and stops as soon as the total would pass the limit, so an
 * oversized file is never held whole. Each failure returns no bytes and a reason, and ok is set
 * only at the end.
 */
#include "gfx/formats/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gfx {

FileBytes readFileBytes(const char* path, std::size_t maxSize) {
    FileBytes out;
    if (!path || !*path) {
        out.error = "no file name";
        return out;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        out.error = std::strerror(errno);
        return out;
    }
    std::uint8_t chunk[65536];
    for (;;) {
        std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n > 0) {
            if (out.bytes.size() + n > maxSize) {
                std::fclose(f);
                out.bytes.clear();
                out.error = "larger than " + std::to_string(maxSize) + " bytes";
                return out;
            }
            out.bytes.insert(out.bytes.end(), chunk, chunk + n);
        }
        // A short count means end of file or an error; ferror below tells which.
        if (n < sizeof chunk)
            break;
    }
    const bool readError = std::ferror(f) != 0;
    // Saved first because fclose may change errno.
    const int savedErrno = errno;
    std::fclose(f);
    if (readError) {
        out.bytes.clear();
        out.error = std::strerror(savedErrno);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace gfx
