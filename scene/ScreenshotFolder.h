// Where F12 saves: the working directory for a program started from a terminal there, as the
// build folder's programs always did; the user's pictures folder (XDG_PICTURES_DIR) when the
// program was started from the desktop menu, whose working directory is nobody's choice, or
// when the working directory cannot be written (such as / or a system folder). Chosen once at
// start-up, so that F12 itself reads no file.
#pragma once

#include <string>

// The XDG pictures folder of a user: XDG_PICTURES_DIR from user-dirs.dirs in configHome (when
// null or empty: home/.config), "$HOME/..." taken relative to home; home/Pictures when the file
// does not name one. Empty when home is null or empty (no user to save for).
std::string xdgPicturesFolder(const char* home, const char* configHome);

// The folder for saveScreenshot: "" (the working directory) unless fromMenu or the working
// directory is not writable, then xdgPicturesFolder, created when missing; "" again when it
// cannot be made.
std::string chooseScreenshotFolder(bool fromMenu, bool workingDirectoryWritable, const char* home,
                                   const char* configHome);
