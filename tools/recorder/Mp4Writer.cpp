// The MP4 writer through libavcodec and libavformat. The video is written under a temporary
// name and renamed to the name asked for only once finished (OutputFiles.h).
#include "tools/recorder/Mp4Writer.h"

#include <cstdio>

#include <sys/stat.h>

#include "tools/recorder/OutputFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

// The parameter has been moved from by the time temporary_ is built, so that name comes from the
// member path_, which must therefore be declared before temporary_. An outWidth of 0 makes open
// take the rendered size.
Mp4Writer::Mp4Writer(std::string path, unsigned outWidth, unsigned outHeight)
    : path_(std::move(path)),
      temporary_(temporaryNameFor(path_)),
      outWidth_(outWidth),
      outHeight_(outHeight) {}

// An output that was never finished is removed here. After a successful finish, closeFile still
// has the codec, frame and muxer contexts to free.
Mp4Writer::~Mp4Writer() {
    if (!finished_)
        abandon();
    closeFile();
}

std::string Mp4Writer::libraryError(const char* what, int code) const {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + " \"" + path_ + "\": " + text;
}

bool Mp4Writer::open(unsigned width, unsigned height, SinkError& error) {
    if (outWidth_ == 0) {
        outWidth_ = width;
        outHeight_ = height;
    }
    // YUV 4:2:0 stores colour at half the width and height, 320x240 for a 640x480 picture, so odd
    // sizes do not divide evenly.
    if (outWidth_ % 2 != 0 || outHeight_ % 2 != 0) {
        error.message = "an MP4 needs an even width and height, not " + std::to_string(outWidth_) +
                        "x" + std::to_string(outHeight_);
        return false;
    }

    // libx264 reports its settings and statistics at the info level; the recorder prints its
    // own summary.
    av_log_set_level(AV_LOG_ERROR);

    // The file is opened first: a place that cannot be written is the common failure.
    if (avformat_alloc_output_context2(&format_, nullptr, "mp4", temporary_.c_str()) < 0 ||
        !format_) {
        error.message = "this libavformat cannot write MP4 files";
        error.missingSupport = true;
        return false;
    }
    const int opened = avio_open(&format_->pb, temporary_.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(opened, text, sizeof text);
        error.message = "cannot write \"" + path_ + "\": " + text;
        return false;
    }
    // Tells closeFile that pb is open and needs closing; the failures above return while it is
    // still false.
    fileOpen_ = true;

    // libx264 is preferred by name because the quality options below are its own; any other H.264
    // encoder gets a bit rate instead.
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder)
        encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!encoder) {
        error.message = "no H.264 encoder in this libavcodec (install libavcodec with libx264)";
        error.missingSupport = true;
        abandon();
        return false;
    }
    encoderName_ = encoder->name;
    codec_ = avcodec_alloc_context3(encoder);
    codec_->width = static_cast<int>(outWidth_);
    codec_->height = static_cast<int>(outHeight_);
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so the timestamps given to the encoder are plain frame counts: 0, 1,
    // 2.
    codec_->time_base = AVRational{1, kFramesPerSecond};
    codec_->framerate = AVRational{kFramesPerSecond, 1};
    // The converter writes limited-range BT.601 colour; say so, so players do not guess.
    codec_->color_range = AVCOL_RANGE_MPEG;
    codec_->colorspace = AVCOL_SPC_SMPTE170M;
    codec_->color_primaries = AVCOL_PRI_BT709;
    codec_->color_trc = AVCOL_TRC_IEC61966_2_1;
    // MP4 keeps the encoder's parameter sets in the file header, not in the stream, and the
    // encoder must know this before it is opened.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* encoderOptions = nullptr;
    if (encoderName_ == "libx264") {
        av_dict_set(&encoderOptions, "crf", "18", 0);
        av_dict_set(&encoderOptions, "preset", "medium", 0);
    } else {
        codec_->bit_rate = 8'000'000;  // an encoder without a quality mode: plenty for 640x480
    }
    const int codecOpened = avcodec_open2(codec_, encoder, &encoderOptions);
    av_dict_free(&encoderOptions);
    if (codecOpened < 0) {
        error.message = libraryError("cannot start the H.264 encoder for", codecOpened);
        error.missingSupport = true;
        abandon();
        return false;
    }

    stream_ = avformat_new_stream(format_, nullptr);
    // Has to follow avcodec_open2, which fills in the header data that is copied to the stream
    // here.
    avcodec_parameters_from_context(stream_->codecpar, codec_);
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    AVDictionary* muxerOptions = nullptr;
    // Moves the index to the front of the file when the trailer is written, so a player can start
    // before it has the whole file.
    av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    const int header = avformat_write_header(format_, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (header < 0) {
        error.message = libraryError("cannot write", header);
        abandon();
        return false;
    }

    frame_ = av_frame_alloc();
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = codec_->width;
    frame_->height = codec_->height;
    packet_ = av_packet_alloc();
    // The buffer is sized from the format, width and height set just above, so those must come
    // first.
    if (av_frame_get_buffer(frame_, 0) < 0 || !packet_ ||
        !scaler_.open(width, height, outWidth_, outHeight_, AV_PIX_FMT_YUV420P)) {
        error.message = "cannot prepare " + std::to_string(outWidth_) + "x" +
                        std::to_string(outHeight_) + " video pictures";
        abandon();
        return false;
    }
    return true;
}

// Takes every packet the encoder has ready and writes it to the file. EAGAIN means it wants more
// pictures and AVERROR_EOF that it is fully flushed, so both end the loop as success; write and
// finish share it for that reason.
bool Mp4Writer::drainPackets(SinkError& error) {
    for (;;) {
        const int received = avcodec_receive_packet(codec_, packet_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0) {
            error.message = libraryError("the H.264 encoder failed on", received);
            return false;
        }
        // The muxer may replace the stream's time base when it writes the header. If it picked
        // 1/15360 at 60 frames per second, timestamp 2 would become 512.
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        const int written = av_interleaved_write_frame(format_, packet_);
        av_packet_unref(packet_);
        if (written < 0) {
            error.message = libraryError("cannot write", written);
            return false;
        }
    }
}

// The frame number is ignored: timestamps come from framesSent_, so frames left out by the caller
// make no gap in the video.
bool Mp4Writer::write(std::uint64_t, const std::uint8_t* rgba, SinkError& error) {
    // The encoder may still hold a reference to the previous picture; this gives the frame a
    // buffer of its own before the converter overwrites it.
    if (av_frame_make_writable(frame_) < 0) {
        error.message = "out of memory while encoding \"" + path_ + "\"";
        return false;
    }
    scaler_.convert(rgba, frame_->data, frame_->linesize);
    frame_->pts = framesSent_++;
    const int sent = avcodec_send_frame(codec_, frame_);
    if (sent < 0) {
        error.message = libraryError("the H.264 encoder failed on", sent);
        return false;
    }
    return drainPackets(error);
}

bool Mp4Writer::finish(SinkError& error) {
    // A null frame tells the encoder that no more pictures come, so it hands out those it was
    // holding back. AVERROR_EOF means it was already told.
    const int flushed = avcodec_send_frame(codec_, nullptr);
    if (flushed < 0 && flushed != AVERROR_EOF) {
        error.message = libraryError("the H.264 encoder failed on", flushed);
        return false;
    }
    if (!drainPackets(error))
        return false;
    // The trailer needs every packet written before it and the file still open, so it sits between
    // draining and closing.
    const int trailer = av_write_trailer(format_);
    if (trailer < 0) {
        error.message = libraryError("cannot write", trailer);
        return false;
    }
    const int closed = avio_closep(&format_->pb);
    // Cleared before the result is checked, so that closeFile does not close the file again after
    // an error.
    fileOpen_ = false;
    if (closed < 0) {
        error.message = libraryError("cannot write", closed);
        return false;
    }
    // On failure finished_ stays false, and the destructor then removes the temporary file.
    if (!commitOutput(temporary_, path_, error.message))
        return false;
    struct stat info {};
    // The size only serves the summary, so a failed stat does not fail the recording.
    if (::stat(path_.c_str(), &info) == 0)
        bytes_ = static_cast<std::uint64_t>(info.st_size);
    finished_ = true;
    return true;
}

// Can be called repeatedly, since the pointers are null after the first call. The file is closed
// before the context that holds pb is freed, and stream_ is only reset because it belongs to
// format_.
void Mp4Writer::closeFile() {
    if (format_ && fileOpen_)
        avio_closep(&format_->pb);
    fileOpen_ = false;
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    if (format_) {
        avformat_free_context(format_);
        format_ = nullptr;
        stream_ = nullptr;
    }
}

void Mp4Writer::abandon() {
    closeFile();
    removeQuietly(temporary_);
    // Here it means that nothing is left to clean up, not that a video was made; it keeps the
    // destructor from abandoning again.
    finished_ = true;
}

std::string Mp4Writer::summary() const {
    char size[32];
    // 2202010 bytes, for example, print as 2.1 MiB.
    std::snprintf(size, sizeof size, "%.1f MiB", double(bytes_) / (1024.0 * 1024.0));
    return std::to_string(framesSent_) + " frames, " + std::to_string(outWidth_) + "x" +
           std::to_string(outHeight_) + " H.264 (" + encoderName_ + ") at " +
           std::to_string(kFramesPerSecond) + " fps, " + size + ", " + path_;
}
