// RGBA to the output's layout: a plain copy to RGB at the same size, else libswscale with area
// averaging when shrinking and bicubic otherwise.
#include "tools/recorder/PictureScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

PictureScaler::~PictureScaler() {
    sws_freeContext(context_);
}

bool PictureScaler::open(unsigned inWidth, unsigned inHeight, unsigned outWidth, unsigned outHeight,
                         AVPixelFormat format) {
    sws_freeContext(context_);
    context_ = nullptr;
    inWidth_ = inWidth;
    inHeight_ = inHeight;
    plainCopy_ = format == AV_PIX_FMT_RGB24 && inWidth == outWidth && inHeight == outHeight;
    if (plainCopy_)
        return true;
    // Area averaging when shrinking keeps thin grid lines from flickering in and out; bicubic
    // otherwise. SWS_BITEXACT avoids CPU-specific rounding paths.
    const bool shrinking = outWidth < inWidth && outHeight < inHeight;
    const int flags =
        (shrinking ? SWS_AREA : SWS_BICUBIC) | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INT;
    context_ =
        sws_getContext(static_cast<int>(inWidth), static_cast<int>(inHeight), AV_PIX_FMT_RGBA,
                       static_cast<int>(outWidth), static_cast<int>(outHeight), format, flags,
                       nullptr, nullptr, nullptr);
    return context_ != nullptr;
}

void PictureScaler::convert(const std::uint8_t* rgba, std::uint8_t* const planes[],
                            const int strides[]) const {
    if (plainCopy_) {
        for (unsigned y = 0; y < inHeight_; ++y) {
            const std::uint8_t* from = rgba + std::size_t(y) * inWidth_ * 4;
            std::uint8_t* to = planes[0] + std::size_t(y) * static_cast<std::size_t>(strides[0]);
            for (unsigned x = 0; x < inWidth_; ++x, from += 4, to += 3) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        }
        return;
    }
    const std::uint8_t* const source[1] = {rgba};
    const int sourceStride[1] = {static_cast<int>(inWidth_ * 4)};
    sws_scale(context_, source, sourceStride, 0, static_cast<int>(inHeight_), planes, strides);
}
