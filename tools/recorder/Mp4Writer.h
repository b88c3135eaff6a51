// Kept frames as an H.264 video in an MP4 file at 60 frames per second (the program's one
// simulation step per frame at a 60 Hz display), through libavcodec, libavformat and
// libswscale: yuv420p, libx264 at constant quality 18 when the library has it, else the first
// H.264 encoder it offers. The index is moved to the front (faststart) so that the file plays
// while it downloads.
#pragma once

#include <string>

#include "tools/recorder/FrameSink.h"
#include "tools/recorder/PictureScaler.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;

class Mp4Writer final : public FrameSink {
public:
    static constexpr int kFramesPerSecond = 60;

    // outWidth/outHeight 0: the rendered size (then it must be even).
    Mp4Writer(std::string path, unsigned outWidth, unsigned outHeight);
    ~Mp4Writer() override;

    bool open(unsigned width, unsigned height, SinkError& error) override;
    bool write(std::uint64_t frameNumber, const std::uint8_t* rgba, SinkError& error) override;
    bool finish(SinkError& error) override;
    void abandon() override;
    std::string summary() const override;

private:
    bool drainPackets(SinkError& error);
    void closeFile();
    std::string libraryError(const char* what, int code) const;

    std::string path_;
    std::string temporary_;
    unsigned outWidth_, outHeight_;
    std::string encoderName_;
    PictureScaler scaler_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int64_t framesSent_ = 0;
    std::uint64_t bytes_ = 0;
    bool fileOpen_ = false;
    bool finished_ = false;
};
