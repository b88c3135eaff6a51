// Converts rendered RGBA pictures (top row first) to the pixel layout and size of an output,
// through libswscale with bit-exact arithmetic, so that the same input gives the same bytes on
// every run. At the same size RGBA to RGB is a plain copy that drops alpha.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct SwsContext;

class PictureScaler {
public:
    PictureScaler() = default;
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;
    ~PictureScaler();

    // From inWidth x inHeight RGBA to outWidth x outHeight of format (AV_PIX_FMT_RGB24 or
    // AV_PIX_FMT_YUV420P). False when libswscale refuses.
    bool open(unsigned inWidth, unsigned inHeight, unsigned outWidth, unsigned outHeight,
              AVPixelFormat format);
    // Into planes/strides as libswscale takes them (one plane for RGB24, three for YUV 4:2:0).
    void convert(const std::uint8_t* rgba, std::uint8_t* const planes[], const int strides[]) const;

private:
    SwsContext* context_ = nullptr;
    unsigned inWidth_ = 0, inHeight_ = 0;
    bool plainCopy_ = false;  // same-size RGBA to RGB24: dropping alpha needs no filter
};
