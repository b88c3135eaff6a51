// Where an asset is opened from: its usual place first, else the installed tree's copy beside
// the program's folder, else the usual place again so that the failure names it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/platform/InstalledAssets.h"

namespace {

namespace fs = std::filesystem;

class InstalledAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps apart runs of this test in several build trees at once.
        root_ = fs::temp_directory_path() /
                ("fluid-assets-" + std::to_string(getpid()) + "-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "share" / "fluid-sph");
        fs::create_directories(root_ / "work");
    }
    void TearDown() override { fs::remove_all(root_); }

    static void touch(const fs::path& path) { std::ofstream(path) << "x"; }
    std::string bin() const { return (root_ / "bin").string() + "/"; }
    std::string usual() const { return (root_ / "work" / "graph.bmp").string(); }
    std::string installed() const { return bin() + "../share/fluid-sph/graph.bmp"; }

    fs::path root_;
};

TEST_F(InstalledAssets, TheUsualPlaceWinsWhenTheFileIsThere) {
    touch(root_ / "work" / "graph.bmp");
    touch(root_ / "share" / "fluid-sph" / "graph.bmp");
    EXPECT_EQ(platform::assetPath(usual(), "graph.bmp", bin()), usual());
}

TEST_F(InstalledAssets, TheInstalledCopyStandsInForAMissingFile) {
    touch(root_ / "share" / "fluid-sph" / "graph.bmp");
    EXPECT_EQ(platform::assetPath(usual(), "graph.bmp", bin()), installed());
}

TEST_F(InstalledAssets, WithNeitherTheUsualPlaceIsNamed) {
    // A copy of another asset is no stand-in, and a program whose folder is unknown looks
    // nowhere else.
    touch(root_ / "share" / "fluid-sph" / "shader.bin");
    EXPECT_EQ(platform::assetPath(usual(), "graph.bmp", bin()), usual());
    touch(root_ / "share" / "fluid-sph" / "graph.bmp");
    EXPECT_EQ(platform::assetPath(usual(), "graph.bmp", ""), usual());
}

}  // namespace
