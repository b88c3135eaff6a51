// Screenshots: the file name from the local time, the suffix that keeps an existing file, the
// picture written as a 640 x 480 PNG with the back buffer's colours, and the failures told with
// their reason and leaving no file behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "SilentGraphics.h"
#include "scene/Screenshot.h"

namespace {

// tm counts years from 1900 and months from 0, so 2026 and 12 are stored as 126 and 11. The
// weekday, the day of the year and the daylight saving flag stay zero.
std::tm localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Binary mode keeps the bytes as they are. A path that cannot be opened yields an empty string, so
// a file that went missing fails its comparison.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// text can be read back on the next line.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ScreenshotName, DateAndTimeWithLeadingZerosAndASuffixPerAttempt) {
    struct Case {
        std::tm time;
        int attempt;
        const char* expected;
    };
    // Attempt 0 carries no suffix, and 12 shows that the number is neither padded nor held to one
    // digit.
    const Case cases[] = {
        {localTime(2026, 12, 12, 21, 7, 5), 0, "fluid-20261212-210705.png"},
        {localTime(2027, 1, 2, 3, 4, 9), 0, "fluid-20270102-030409.png"},
        {localTime(2026, 12, 31, 23, 59, 59), 1, "fluid-20261231-235959-1.png"},
        {localTime(2026, 6, 30, 0, 0, 0), 2, "fluid-20260630-000000-2.png"},
        {localTime(2026, 6, 30, 0, 0, 0), 12, "fluid-20260630-000000-12.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenshotFileName(screenshotBaseName(c.time), c.attempt), c.expected);
}

class ScreenshotFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process share the path, so each has to start by emptying it.
        folder_ = std::filesystem::temp_directory_path() /
                  ("fluid_screenshot_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_F(ScreenshotFiles, TakenNamesAreKeptAndTheNextFreeSuffixIsCreated) {
    writeFile(folder_ / "fluid-20261212-210705.png", "first");
    writeFile(folder_ / "fluid-20261212-210705-1.png", "second");
    // A gap further on is not filled before the lower free number.
    writeFile(folder_ / "fluid-20261212-210705-3.png", "fourth");
    // The plain name and -1 are taken, so the third attempt, -2, is the first that can be created.
    const CreatedFile file = createScreenshotFile(folder_.string(), "fluid-20261212-210705");
    // Stops the test here on failure, so that close never gets a negative descriptor.
    ASSERT_GE(file.descriptor, 0) << std::strerror(file.error);
    // The descriptor comes back open and belongs to the caller.
    close(file.descriptor);
    EXPECT_EQ(file.name, "fluid-20261212-210705-2.png");
    // Unchanged contents show that the search did not truncate the taken files while trying their
    // names.
    EXPECT_EQ(contents(folder_ / "fluid-20261212-210705.png"), "first");
    EXPECT_EQ(contents(folder_ / "fluid-20261212-210705-1.png"), "second");
    EXPECT_EQ(contents(folder_ / "fluid-20261212-210705-3.png"), "fourth");
}

TEST_F(ScreenshotFiles, AFolderThatCannotHoldFilesGivesItsReason) {
    const std::filesystem::path notAFolder = folder_ / "plain-file";
    writeFile(notAFolder, "x");
    const CreatedFile intoFile = createScreenshotFile(notAFolder.string(), "fluid-x");
    EXPECT_EQ(intoFile.descriptor, -1);
    EXPECT_EQ(intoFile.error, ENOTDIR);
    // ENOENT also tells that a missing folder is reported and not made on the way.
    const CreatedFile missing = createScreenshotFile((folder_ / "missing").string(), "fluid-x");
    EXPECT_EQ(missing.descriptor, -1);
    EXPECT_EQ(missing.error, ENOENT);
}

// A device whose back buffer holds a known picture, with alpha left below one by blending.
class PictureDevice final : public scene_testing::SilentDevice {
public:
    explicit PictureDevice(bool readable = true) : readable_(readable) {}
    // Static, so that the test computes the expected values with the same formula. The sum wraps
    // to a byte: x 100, y 10, c 1 gives 300 + 50 + 70 = 420, stored as 164. Swapped channels or
    // rows in reverse order would therefore show up as wrong values.
    static std::uint8_t channel(unsigned x, unsigned y, unsigned c) {
        return std::uint8_t((x * 3 + y * 5 + c * 70) & 0xFF);
    }
    gfx::Result readBackBufferPixels(std::uint8_t* rgba, std::size_t capacity, unsigned* width,
                                     unsigned* height) override {
        *width = 640;
        *height = 480;
        // The size has already been reported when the read is refused. A full picture needs 640 *
        // 480 * 4 = 1228800 bytes.
        if (!readable_ || !rgba || capacity < 640u * 480u * 4u)
            return gfx::kFail;
        // Rows follow each other without padding: the pixel at x 1, y 2 starts at byte (2 * 640 +
        // 1) * 4 = 5124.
        for (unsigned y = 0; y < 480; ++y)
            for (unsigned x = 0; x < 640; ++x)
                for (unsigned c = 0; c < 4; ++c)
                    rgba[(y * 640 + x) * 4 + c] = c == 3 ? 100 : channel(x, y, c);
        return gfx::kOk;
    }

private:
    bool readable_;
};

TEST_F(ScreenshotFiles, ThePictureIsWrittenAsAnOpaque640x480PngAndASecondOneGetsASuffix) {
    PictureDevice device;
    const std::tm time = localTime(2026, 12, 12, 21, 7, 5);
    const ScreenshotResult first = saveScreenshot(&device, folder_.string(), time);
    ASSERT_TRUE(first.saved) << first.message;
    EXPECT_EQ(first.name, "fluid-20261212-210705.png");
    EXPECT_EQ(first.message, "saved " + (folder_ / first.name).string());
    // The same time gives the same base name, so only the suffix can keep the first picture.
    const ScreenshotResult second = saveScreenshot(&device, folder_.string(), time);
    ASSERT_TRUE(second.saved) << second.message;
    EXPECT_EQ(second.name, "fluid-20261212-210705-1.png");

    for (const std::string& name : {first.name, second.name}) {
        int width = 0, height = 0, channels = 0;
        // Asking for 4 channels gives one layout to compare: stb_image fills in alpha 255 when the
        // file stores none, so a PNG without alpha passes as well.
        stbi_uc* pixels =
            stbi_load((folder_ / name).string().c_str(), &width, &height, &channels, 4);
        ASSERT_NE(pixels, nullptr) << name << ": " << stbi_failure_reason();
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        // Mismatches are counted and checked once per picture, since an expectation per value
        // could print over a million failures.
        int wrong = 0;
        for (unsigned y = 0; y < 480; ++y)
            for (unsigned x = 0; x < 640; ++x)
                for (unsigned c = 0; c < 4; ++c) {
                    // The device delivers alpha 100, so 255 here shows that its alpha did not
                    // reach the file.
                    const std::uint8_t want = c == 3 ? 255 : PictureDevice::channel(x, y, c);
                    wrong += pixels[(y * 640 + x) * 4 + c] != want;
                }
        stbi_image_free(pixels);
        EXPECT_EQ(wrong, 0) << name;
    }
}

TEST_F(ScreenshotFiles, FailuresAreToldWithTheirReasonAndLeaveNoFile) {
    // The folder is usable here, which leaves the failing read as the only cause.
    PictureDevice unreadable(false);
    const std::tm time = localTime(2026, 12, 12, 21, 7, 5);
    const ScreenshotResult noPicture = saveScreenshot(&unreadable, folder_.string(), time);
    EXPECT_FALSE(noPicture.saved);
    // rfind from position 0 matches only at the start, so this checks the prefix.
    EXPECT_EQ(noPicture.message.rfind("screenshot not saved: ", 0), 0u) << noPicture.message;

    PictureDevice device;
    const std::string missing = (folder_ / "missing").string();
    const ScreenshotResult noFolder = saveScreenshot(&device, missing, time);
    EXPECT_FALSE(noFolder.saved);
    EXPECT_NE(noFolder.message.find(std::strerror(ENOENT)), std::string::npos) << noFolder.message;
    EXPECT_NE(noFolder.message.find(missing), std::string::npos) << noFolder.message;
    // Covers both failures: neither a partly written picture nor a newly made "missing" folder may
    // be left.
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

}  // namespace
