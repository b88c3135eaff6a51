// Reads a video file back through libavformat and libavcodec, for tests of what the recorder
// wrote: stream facts, every frame decoded, and the colour of chosen pixels of one frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoProbe {
    bool opened = false;
    std::string error;
    std::string container;  // libavformat's demuxer name, "mov,mp4,m4a,3gp,3g2,mj2" for MP4
    std::string codec;      // "h264"
    std::string pixelFormat;
    int width = 0, height = 0;
    double framesPerSecond = 0;
    int decodedFrames = 0;
    // RGB of the frame numbered sampleFrame (0-based) at the sample points, 3 bytes each.
    std::vector<std::uint8_t> sampledRgb;
};

struct PixelPoint {
    int x, y;
};

VideoProbe probeVideo(const std::string& path, int sampleFrame = 0,
                      const std::vector<PixelPoint>& samplePoints = {});
