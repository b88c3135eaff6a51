// The recorder's output side on synthetic pictures: the command line, PNG files (pixels, names,
// same bytes every run, scaling), the MP4 read back through libavformat, and the rule that a
// failed or abandoned output leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "FileContents.h"
#include "VideoProbe.h"
#include "tools/recorder/FrameSink.h"
#include "tools/recorder/Mp4Writer.h"
#include "tools/recorder/PngSequenceWriter.h"
#include "tools/recorder/ProgressBar.h"
#include "tools/recorder/RecordOptions.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

// Drives the recorder's command-line parser, its two frame writers and its progress text directly,
// with no simulation running. The option tests hand argument lists to the parser and compare the
// fields or the message that come back. The writer tests draw pictures whose content follows from
// the frame number, pass them through open, write and finish in that order, then decode the files
// and compare them with the same formula. The two failure tests call the shared FrameSink
// interface themselves, because one stops at a refused open and the other ends with abandon in
// place of finish.
constexpr unsigned kWidth = 640, kHeight = 480;

// Left half red, right half blue, a green bar whose height grows with the frame number, and
// alpha that varies so that a writer which keeps it would show.
std::vector<std::uint8_t> syntheticPicture(std::uint64_t frameNumber) {
    std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4);
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * kWidth + x) * 4];
            // Rows count from the top, so frame 6 has a bar over rows 0 to 47 and frame 20 over
            // rows 0 to 159. From frame 60 on it fills all 480 rows, and later pictures no longer
            // differ from each other.
            const bool bar = x >= 300 && x < 340 && y < frameNumber * 8;
            p[0] = bar ? 0 : (x < kWidth / 2 ? 220 : 20);
            p[1] = bar ? 230 : 30;
            p[2] = bar ? 0 : (x < kWidth / 2 ? 20 : 210);
            // The cast keeps the low 8 bits: at x 300, y 10 the XOR is 294, stored as 38.
            p[3] = static_cast<std::uint8_t>(x ^ y);
        }
    }
    return rgba;
}

// Gives each writer test an empty directory of its own, so that a listing of it shows exactly what
// the writer left there.
class RecorderOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's directory.
        dir = fs::temp_directory_path() /
              ("recorder_output_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory left by a run that died could carry this name;
        // its files would spoil the listings.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Opens sink, writes the given frame numbers, finishes; asserts each call succeeds.
    void record(FrameSink& sink, const std::vector<std::uint64_t>& frameNumbers) {
        // The size given to open is that of the pictures; the output size was fixed when the sink
        // was constructed. A failed ASSERT here leaves only this helper, and the calling test
        // continues.
        SinkError error;
        ASSERT_TRUE(sink.open(kWidth, kHeight, error)) << error.message;
        for (std::uint64_t n : frameNumbers)
            ASSERT_TRUE(sink.write(n, syntheticPicture(n).data(), error)) << error.message;
        ASSERT_TRUE(sink.finish(error)) << error.message;
    }

    fs::path dir;
};

// Parses one command line for the tests that expect success. The error text is cleared first so
// that one string can serve several calls, and callers must check that it is empty before they
// trust the returned options.
RecordOptions parse(std::vector<std::string> arguments, std::string& error) {
    RecordOptions options;
    error.clear();
    if (!parseRecordOptions(arguments, options, error)) {
        EXPECT_FALSE(error.empty());
    }
    return options;
}

}  // namespace

// Covers the defaults and the three kinds of output. The extension is matched in either case, as
// .MP4 and .PNG show, and a path ending in a slash means a folder with five-digit names.
TEST(RecordOptionsTest, AcceptedCommandLines) {
    std::string error;
    RecordOptions o = parse({"--frames", "600", "--keys", "k.keys", "--out", "/tmp/a.MP4",
                             "--every", "3", "--size", "320x240"},
                            error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(o.frames, 600u);
    EXPECT_EQ(o.keysPath, "k.keys");
    EXPECT_EQ(o.kind, OutputKind::kMp4);
    EXPECT_EQ(o.every, 3u);
    EXPECT_EQ(o.outWidth, 320u);
    EXPECT_EQ(o.outHeight, 240u);

    o = parse({"--frames", "1"}, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(o.kind, OutputKind::kNone);
    EXPECT_EQ(o.every, 1u);
    // Zero stands for no size asked; the writers take the same zero to mean the size of the
    // pictures.
    EXPECT_EQ(o.outWidth, 0u);

    o = parse({"--out", "shots/", "--frames", "4294967295"}, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(o.frames, 4294967295u);
    EXPECT_EQ(o.kind, OutputKind::kPngSequence);
    EXPECT_EQ(o.pngDirectory, "shots/");
    EXPECT_EQ(o.pngNames.nameOf(7), "shots/00007.png");
    // Five digits is a minimum width: a longer number is written in full, not cut.
    EXPECT_EQ(o.pngNames.nameOf(1234567), "shots/1234567.png");

    o = parse({"--frames", "2", "--out", "a/b/frame-%03d.png", "--size", "17x9999"}, error);
    EXPECT_NE(error, "");  // 9999 is above the limit
    // An odd size such as 17x31 is accepted for PNG files, while the refused cases below show that
    // an MP4 needs even numbers.
    o = parse({"--frames", "2", "--out", "a/b/frame-%03d.png", "--size", "17x31"}, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(o.pngDirectory, "a/b/");
    EXPECT_EQ(o.pngNames.nameOf(5), "a/b/frame-005.png");

    o = parse({"--frames", "2", "--out", "%d.PNG"}, error);
    ASSERT_EQ(error, "");
    // A pattern without a folder writes to the current directory, yet the names themselves get no
    // "./" in front.
    EXPECT_EQ(o.pngDirectory, ".");
    EXPECT_EQ(o.pngNames.nameOf(42), "42.PNG");
}

TEST(RecordOptionsTest, RefusedCommandLinesNameTheProblem) {
    // Each case breaks one rule. For patterns, one %d or zero-padded field such as %05d passes,
    // while %5d, %010d, a second field or another conversion is refused. With --every 11 the first
    // frame kept would be number 11, so a run of 10 would write nothing.
    const struct {
        std::vector<std::string> arguments;
        const char* expected;  // part of the message
    } cases[] = {
        {{}, "--frames N is required"},
        {{"--out", "a.mp4"}, "--frames N is required"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "from 1 to 4294967295"},
        {{"--frames", "4294967296"}, "from 1 to 4294967295"},
        {{"--frames", "-5"}, "from 1 to 4294967295"},
        {{"--frames", "12x"}, "from 1 to 4294967295"},
        {{"--frames", "10", "--every", "0"}, "--every needs"},
        {{"--frames", "10", "--size", "640"}, "--size needs WxH"},
        {{"--frames", "10", "--size", "15x480"}, "--size needs WxH"},
        {{"--frames", "10", "--size", "640x480x2"}, "--size needs WxH"},
        {{"--frames", "10", "--size", "x480"}, "--size needs WxH"},
        {{"--frames", "10", "--keys", ""}, "--keys needs a file name"},
        {{"--frames", "10", "--fps", "30"}, "unknown argument \"--fps\""},
        {{"--frames", "10", "--out", "clip.avi"}, "cannot tell what to write to \"clip.avi\""},
        {{"--frames", "10", "--out", "frame.png"}, "cannot tell what to write"},
        {{"--frames", "10", "--out", "noextension"}, "cannot tell what to write"},
        {{"--frames", "10", "--out", ""}, "--out needs a path"},
        {{"--frames", "10", "--out", "f%05d.jpg"}, "a PNG pattern"},
        {{"--frames", "10", "--out", "f%s.png"}, "a PNG pattern"},
        {{"--frames", "10", "--out", "f%05d%05d.png"}, "a PNG pattern"},
        {{"--frames", "10", "--out", "f%010d.png"}, "a PNG pattern"},
        {{"--frames", "10", "--out", "f%5d.png"}, "a PNG pattern"},
        {{"--frames", "10", "--out", "f%n.png"}, "a PNG pattern"},
        {{"--frames", "10", "--out", "d%05d/x.png"}, "must be in the file name"},
        {{"--frames", "10", "--out", "x%d.mp4"}, "cannot hold a '%' field"},
        {{"--frames", "10", "--out", "a.mp4", "--size", "321x240"}, "even width and height"},
        {{"--frames", "10", "--out", "a.mp4", "--every", "11"}, "--every 11 keeps none of 10"},
    };
    for (const auto& c : cases) {
        std::string error;
        RecordOptions options;
        EXPECT_FALSE(parseRecordOptions(c.arguments, options, error));
        EXPECT_NE(error.find(c.expected), std::string::npos)
            << "message \"" << error << "\" lacks \"" << c.expected << "\"";
        // The message has to stay on a single line, even when it quotes the argument.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST_F(RecorderOutput, PngFilesHoldTheRgbOfThePicturesUnderTheirFrameNumbers) {
    // The shots folder does not exist yet, so open has to create it. The names are built from a
    // prefix, an ending and a digit count, and the two zeros keep the picture's size.
    PngSequenceWriter writer((dir / "shots/").string(), {(dir / "shots/").string(), ".png", 5}, 0,
                             0);
    // The gap between 3 and 6 shows that files are named by frame number, not by their position in
    // the sequence.
    record(writer, {3, 6});
    EXPECT_EQ(listTree(dir / "shots"), (std::set<std::string>{"00003.png", "00006.png"}));

    const std::vector<std::uint8_t> expected = syntheticPicture(6);
    int w = 0, h = 0, channels = 0;
    // STBI_default returns the channels stored in the file, so the count of 3 proves that no alpha
    // was written, and the comparison can step 3 bytes here against 4 in the source picture.
    stbi_uc* pixels = stbi_load((dir / "shots/00006.png").c_str(), &w, &h, &channels, STBI_default);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, int(kWidth));
    EXPECT_EQ(h, int(kHeight));
    EXPECT_EQ(channels, 3);  // alpha dropped, as on screen
    // Differences are summed and checked once, since a check for each of the 921600 components
    // could flood the log.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i)
        for (int c = 0; c < 3; ++c)
            differing += pixels[i * 3 + c] != expected[i * 4 + c];
    stbi_image_free(pixels);
    EXPECT_EQ(differing, 0u);
}

TEST_F(RecorderOutput, PngBytesAreTheSameOnEveryRunAtFullAndScaledSize) {
    // Width 0 exercises the unscaled path and 320 the scaled one, where the bytes must repeat just
    // as exactly.
    for (unsigned width : {0u, 320u}) {
        const unsigned height = width ? 240u : 0u;
        std::string first;
        for (const char* run : {"a/", "b/"}) {
            const std::string out = (dir / run).string();
            PngSequenceWriter writer(out, {out, ".png", 5}, width, height);
            record(writer, {9});
            const std::string bytes = readBytes(out + "00009.png");
            // A missing file reads back as an empty string, and two of those would compare equal.
            // This check also lets an empty first mark the first run.
            ASSERT_GT(bytes.size(), 100u);
            if (first.empty())
                first = bytes;
            else
                EXPECT_TRUE(bytes == first) << "run " << run << " at width " << width;
        }
        int w = 0, h = 0, channels = 0;
        ASSERT_TRUE(stbi_info((dir / "a/00009.png").c_str(), &w, &h, &channels));
        EXPECT_EQ(w, int(width ? width : kWidth));
        EXPECT_EQ(h, int(height ? height : kHeight));
        // Both folders go before the next width, so that its files cannot be mistaken for these.
        fs::remove_all(dir / "a");
        fs::remove_all(dir / "b");
    }
}

TEST_F(RecorderOutput, Mp4ReadsBackAsSixtyFramesPerSecondH264WithTheColoursDrawn) {
    const std::string path = (dir / "clip.mp4").string();
    Mp4Writer writer(path, 0, 0);
    std::vector<std::uint64_t> frames;
    for (std::uint64_t n = 1; n <= 30; ++n)
        frames.push_back(n);
    record(writer, frames);
    // Checked before the probe opens the file, so the listing shows the state finish left behind.
    EXPECT_EQ(listTree(dir), std::set<std::string>{"clip.mp4"});  // no temporary left

    // Frame 20 (index 19): red left, blue right, the green bar down to y 160.
    const VideoProbe probe = probeVideo(path, 19, {{100, 300}, {540, 300}, {320, 100}});
    ASSERT_TRUE(probe.opened) << probe.error;
    EXPECT_NE(probe.container.find("mp4"), std::string::npos);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.pixelFormat, "yuv420p");
    EXPECT_EQ(probe.width, int(kWidth));
    EXPECT_EQ(probe.height, int(kHeight));
    EXPECT_DOUBLE_EQ(probe.framesPerSecond, 60.0);
    // All 30 must come back, including frames the encoder still held when finish was called.
    EXPECT_EQ(probe.decodedFrames, 30);
    ASSERT_EQ(probe.sampledRgb.size(), 9u);
    // Three points of three components each. They lie well inside their areas, because yuv420p
    // stores colour at half resolution and blends it across edges; the tolerance of 12 allows for
    // that conversion and lossy compression.
    const std::uint8_t expected[9] = {220, 30, 20, 20, 30, 210, 0, 230, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(probe.sampledRgb[i], expected[i], 12) << "component " << i;
}

TEST_F(RecorderOutput, Mp4IsScaledToTheAskedSize) {
    const std::string path = (dir / "small.mp4").string();
    Mp4Writer writer(path, 320, 240);
    record(writer, {1, 2, 3});
    const VideoProbe probe = probeVideo(path);
    ASSERT_TRUE(probe.opened) << probe.error;
    EXPECT_EQ(probe.width, 320);
    EXPECT_EQ(probe.height, 240);
    EXPECT_EQ(probe.decodedFrames, 3);
}

TEST_F(RecorderOutput, AnUnwritablePlaceIsRefusedAtOpenAndLeavesNothing) {
    // A plain file where a folder is needed makes creation fail whatever rights the tests run
    // with, which a read-only folder would not do for root.
    std::ofstream(dir / "plain-file") << "not a directory";
    const std::string underFile = (dir / "plain-file").string();
    Mp4Writer mp4(underFile + "/a.mp4", 0, 0);
    PngSequenceWriter png(underFile + "/shots/", {underFile + "/shots/", ".png", 5}, 0, 0);
    // Two folder levels are missing here, so creating the parents has to fail cleanly as well.
    PngSequenceWriter deep(underFile + "/x/y/", {underFile + "/x/y/", ".png", 5}, 0, 0);
    for (FrameSink* sink : std::vector<FrameSink*>{&mp4, &png, &deep}) {
        SinkError error;
        EXPECT_FALSE(sink->open(kWidth, kHeight, error));
        EXPECT_NE(error.message.find("cannot write \"" + underFile), std::string::npos)
            << error.message;
        // A bad path must not be reported as missing support, which is a separate kind of failure.
        EXPECT_FALSE(error.missingSupport);
    }
    EXPECT_EQ(listTree(dir), std::set<std::string>{"plain-file"});
}

TEST_F(RecorderOutput, AbandoningAfterSomeFramesRemovesWhatWasWritten) {
    std::ofstream(dir / "kept.txt") << "someone else's";
    // Neither new nor shots exists beforehand, so abandon has two levels of folders to take back.
    const std::string shots = (dir / "new/shots/").string();
    PngSequenceWriter png(shots, {shots, ".png", 5}, 0, 0);
    Mp4Writer mp4((dir / "clip.mp4").string(), 0, 0);
    for (FrameSink* sink : std::vector<FrameSink*>{&png, &mp4}) {
        SinkError error;
        ASSERT_TRUE(sink->open(kWidth, kHeight, error)) << error.message;
        for (std::uint64_t n = 1; n <= 4; ++n)
            ASSERT_TRUE(sink->write(n, syntheticPicture(n).data(), error)) << error.message;
    }
    // Proves that the four pictures were on disk before abandon; otherwise the empty result below
    // could mean they were never written.
    EXPECT_EQ(listTree(dir / "new/shots").size(), 4u);
    png.abandon();
    mp4.abandon();
    // The directories the writer made are gone too; the file that was there stays.
    EXPECT_EQ(listTree(dir), std::set<std::string>{"kept.txt"});
}

TEST(ProgressLineTest, ShowsFramesRateAndTimeLeft) {
    // With no time elapsed there is no rate to divide by, so the rate and the time left are
    // omitted.
    EXPECT_EQ(progressLine(0, 600, 0.0), "[....................] 0/600 frames");
    // 150 of 600 fills 5 of the 20 cells; 150 frames in 3 s is 50 per second, and the remaining
    // 450 take 9 s.
    EXPECT_EQ(progressLine(150, 600, 3.0),
              "[#####...............] 150/600 frames  50.0 frames/s  9 s left");
    EXPECT_EQ(progressLine(600, 600, 12.0),
              "[####################] 600/600 frames  50.0 frames/s  0 s left");
}
