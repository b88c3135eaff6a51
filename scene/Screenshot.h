// Screenshots: the back buffer as it is after the scene (before the overlay is drawn) written as
// a PNG named after the local time, fluid-YYYYMMDD-HHMMSS.png, in a folder (the working
// directory for the programs). An existing file is never overwritten: the file is created
// exclusively, and when the name is taken -1, -2, ... is added before ".png".
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "gfx/GraphicsApi.h"

// "fluid-YYYYMMDD-HHMMSS" for a local time.
std::string screenshotBaseName(const std::tm& localTime);
// The name of attempt n at base: base.png for 0, base-n.png after.
std::string screenshotFileName(const std::string& base, int attempt);
// Most names tried before giving up.
inline constexpr int kScreenshotAttempts = 1000;

struct CreatedFile {
    int descriptor = -1;  // open for writing; -1 on failure
    std::string name;     // the name created (without the folder)
    int error = 0;        // errno of the failure
};
// Creates the first free name of base in folder (empty: the working directory), exclusively.
CreatedFile createScreenshotFile(const std::string& folder, const std::string& base);

struct ScreenshotResult {
    bool saved = false;
    std::string name;     // the file's name, when one was created
    std::string message;  // "saved NAME" or "screenshot not saved: ...: reason"
};
// Reads the device's back buffer and writes it into a new file of folder named after
// localTime. A failed write removes what was written of the file.
ScreenshotResult saveScreenshot(gfx::Device* device, const std::string& folder,
                                const std::tm& localTime);

// Called after each saved screenshot with its path; the web page offers the file for download.
using ScreenshotSavedHook = void (*)(const char* path, const char* name);
void setScreenshotSavedHook(ScreenshotSavedHook hook);
ScreenshotSavedHook screenshotSavedHook();
