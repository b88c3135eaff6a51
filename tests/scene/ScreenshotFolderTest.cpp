// Where F12 saves: the working directory for a program started from a terminal in a folder it
// can write, the user's XDG pictures folder otherwise, read from user-dirs.dirs in a home
// folder made here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scene/ScreenshotFolder.h"

namespace {
class ScreenshotFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps apart the copies of this test that the two arithmetic builds
        // run at the same time.
        home_ = std::filesystem::temp_directory_path() /
                ("fluid-screenshot-folder-" + std::to_string(getpid()) + "-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_ / ".config");
    }
    void TearDown() override { std::filesystem::remove_all(home_); }
    void userDirs(const std::filesystem::path& config, const std::string& text) {
        std::filesystem::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << text;
    }
    std::filesystem::path home_;
};
}  // namespace

TEST_F(ScreenshotFolderTest, PicturesFolderFromUserDirs) {
    const std::string home = home_.string();
    struct Case {
        const char* what;
        std::string text;  // user-dirs.dirs; empty: no file
        std::string expected;
    };
    const Case cases[] = {
        {"no user-dirs.dirs", "", home + "/Pictures"},
        {"relative to $HOME",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home + "/Bilder"},
        {"absolute", "XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
        {"indented, the last one counts",
         "XDG_PICTURES_DIR=\"$HOME/old\"\n  XDG_PICTURES_DIR=\"$HOME/new\"\n", home + "/new"},
        {"relative paths are ignored", "XDG_PICTURES_DIR=\"Pictures2\"\n", home + "/Pictures"},
        {"unterminated quote is ignored", "XDG_PICTURES_DIR=\"$HOME/x\n", home + "/Pictures"},
        {"commented out", "# XDG_PICTURES_DIR=\"$HOME/x\"\n", home + "/Pictures"},
        {"$HOME itself", "XDG_PICTURES_DIR=\"$HOME\"\n", home},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(home_ / ".config" / "user-dirs.dirs");
        if (!c.text.empty())
            userDirs(home_ / ".config", c.text);
        EXPECT_EQ(xdgPicturesFolder(home.c_str(), nullptr), c.expected) << c.what;
        EXPECT_EQ(xdgPicturesFolder(home.c_str(), ""), c.expected) << c.what << " (empty config)";
    }
    // XDG_CONFIG_HOME wins over home/.config.
    userDirs(home_ / "elsewhere", "XDG_PICTURES_DIR=\"$HOME/Shots\"\n");
    EXPECT_EQ(xdgPicturesFolder(home.c_str(), (home_ / "elsewhere").string().c_str()),
              home + "/Shots");
    // No home: nobody to save for.
    EXPECT_EQ(xdgPicturesFolder(nullptr, nullptr), "");
    EXPECT_EQ(xdgPicturesFolder("", nullptr), "");
}

TEST_F(ScreenshotFolderTest, WorkingDirectoryUnlessFromMenuOrNotWritable) {
    const std::string home = home_.string();
    userDirs(home_ / ".config", "XDG_PICTURES_DIR=\"$HOME/Pictures/fluid shots\"\n");
    const std::string pictures = home + "/Pictures/fluid shots";
    struct Case {
        bool fromMenu;
        bool writable;
        std::string expected;
    };
    const Case cases[] = {
        {false, true, ""},
        {true, true, pictures},
        {false, false, pictures},
        {true, false, pictures},
    };
    std::filesystem::create_directories(home_ / "Pictures");
    for (const Case& c : cases) {
        std::filesystem::remove_all(home_ / "Pictures" / "fluid shots");
        EXPECT_EQ(chooseScreenshotFolder(c.fromMenu, c.writable, home.c_str(), nullptr), c.expected)
            << "from menu " << c.fromMenu << ", writable " << c.writable;
        // A chosen pictures folder exists afterwards, so that the first F12 can write into it.
        EXPECT_EQ(std::filesystem::is_directory(pictures), !c.expected.empty());
    }
    // A pictures folder that cannot be made (its parent is a file): the working directory.
    std::filesystem::remove_all(home_ / "Pictures");
    std::ofstream(home_ / "Pictures") << "a file";
    EXPECT_EQ(chooseScreenshotFolder(true, true, home.c_str(), nullptr), "");
    EXPECT_EQ(chooseScreenshotFolder(true, true, nullptr, nullptr), "");
}
