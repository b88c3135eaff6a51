// The program's frames without a window: Render::init on the headless context source, then
// Game::init, exactly as the program starts, and one Game::update per frame, exactly as the
// program draws (one simulation step, the camera with its automatic turn, colour modes,
// obstacle, grid and box). What present() would show is read from the device's back buffer.
// Shared by the recorder and the frame benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Game.h"

class HeadlessProgram {
public:
    // The program's client area, which is also the device's back buffer.
    static constexpr unsigned kWidth = 640;
    static constexpr unsigned kHeight = 480;

    HeadlessProgram() = default;
    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;
    ~HeadlessProgram() { stop(); }

    // Starts the device, the effect ("shader.bin" beside the executable) and the scene (the
    // textures, also taken from beside the executable). False with one line in error: what is
    // missing for a headless device, or the message start-up showed.
    bool start(std::string& error);
    // One frame as the program draws it; the key state comes from the installed key query.
    void frame() { game_.update(); }
    // The picture of the last frame: kWidth x kHeight RGBA, top row first.
    bool picture(std::vector<std::uint8_t>& rgba);
    // Returns when the device has carried out every drawing command given so far.
    void finishDrawing();
    // Releases the scene and the graphics objects, as the program does at its end.
    void stop();

private:
    Game game_;
    bool started_ = false;
};
