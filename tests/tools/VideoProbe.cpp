/*
 * Opens a video, notes what its headers say, then decodes the video stream to its end, counting
 * frames and sampling pixels from one of them. A file that cannot be opened, or that has no
 * decodable video stream, ends the probe early with an error text and opened still false.
 * Otherwise packets go into the decoder one by one, and the frames that come out are taken at
 * once, with a last flush for those the decoder held back.
 */
#include "VideoProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Converts the whole frame to packed RGB at its own size, then appends three bytes per point in
// the order given. Points must lie inside the picture, as they index it directly.
void sample(const AVFrame* frame, const std::vector<PixelPoint>& points,
            std::vector<std::uint8_t>& rgb) {
    SwsContext* toRgb = sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
        frame->height, AV_PIX_FMT_RGB24, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
        nullptr, nullptr);
    std::vector<std::uint8_t> picture(std::size_t(frame->width) * frame->height * 3);
    std::uint8_t* planes[1] = {picture.data()};
    const int strides[1] = {frame->width * 3};
    sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(toRgb);
    for (const PixelPoint& p : points) {
        // Rows are packed without padding: in a picture 640 wide, point (10, 2) starts at (2 * 640
        // + 10) * 3 = 3870.
        const std::size_t at = (std::size_t(p.y) * frame->width + p.x) * 3;
        rgb.insert(rgb.end(), picture.begin() + at, picture.begin() + at + 3);
    }
}

}  // namespace

VideoProbe probeVideo(const std::string& path, int sampleFrame,
                      const std::vector<PixelPoint>& samplePoints) {
    VideoProbe probe;
    AVFormatContext* format = nullptr;
    // On failure libavformat leaves no context behind, so there is nothing to close here, unlike
    // in the next early return.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        probe.error = "cannot open " + path;
        return probe;
    }
    avformat_find_stream_info(format, nullptr);
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) {
        probe.error = "no video stream in " + path;
        avformat_close_input(&format);
        return probe;
    }
    probe.opened = true;
    const AVStream* stream = format->streams[index];
    probe.container = format->iformat->name;
    probe.codec = avcodec_get_name(stream->codecpar->codec_id);
    probe.width = stream->codecpar->width;
    probe.height = stream->codecpar->height;
    probe.framesPerSecond = av_q2d(stream->avg_frame_rate);
    const char* pixelFormat =
        av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
    // The name is null for a format libavutil does not know, and a std::string must not be given a
    // null pointer.
    probe.pixelFormat = pixelFormat ? pixelFormat : "";

    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet may yield no frame or several, so this takes frames until the decoder has none
    // ready.
    auto receiveAll = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            // The count is raised only afterwards, so here it is still the 0-based number of this
            // frame.
            if (probe.decodedFrames == sampleFrame)
                sample(frame, samplePoints, probe.sampledRgb);
            ++probe.decodedFrames;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(codec, packet) == 0)
            receiveAll();
        // Packets of other streams are released too, since each read fills the same packet anew.
        av_packet_unref(packet);
    }
    // A null packet marks the end of input and makes the decoder give up the frames it was holding
    // for reordering; without it the last ones would be missing from the count.
    avcodec_send_packet(codec, nullptr);
    receiveAll();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return probe;
}
