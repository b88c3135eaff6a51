// Kept frames as numbered PNG files (RGB, 8 bits per channel) through stb_image_write. The
// encoder has no clock or randomness in it, so the same pictures give the same bytes.
#pragma once

#include <string>
#include <vector>

#include "tools/recorder/FrameSink.h"
#include "tools/recorder/PictureScaler.h"

class PngSequenceWriter final : public FrameSink {
public:
    // Files are named by names.nameOf(frame number) inside directory (created when missing).
    // outWidth/outHeight 0: the rendered size.
    PngSequenceWriter(std::string directory, PngNamePattern names, unsigned outWidth,
                      unsigned outHeight);
    ~PngSequenceWriter() override;

    bool open(unsigned width, unsigned height, SinkError& error) override;
    bool write(std::uint64_t frameNumber, const std::uint8_t* rgba, SinkError& error) override;
    bool finish(SinkError& error) override;
    void abandon() override;
    std::string summary() const override;

private:
    std::string directory_;
    PngNamePattern names_;
    unsigned outWidth_, outHeight_;
    PictureScaler scaler_;
    std::vector<std::uint8_t> rgb_;
    std::vector<std::string> written_;
    std::vector<std::string> createdDirectories_;  // outermost first
    std::uint64_t bytesWritten_ = 0;
    bool finished_ = false;
};
