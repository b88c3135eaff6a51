// The camera: the scene is turned under a fixed eye by a yaw and a pitch, and the eye's distance
// from the origin zooms. The arrow and Page keys change them, and so do dragging with the left
// mouse button and the wheel; until an arrow key is first held or the scene first dragged, it
// turns by itself.
#pragma once

#include "scene/MouseMotion.h"

extern float cameraPitch;     // radians, about the x axis
extern float cameraYaw;       // radians, about the vertical axis; never wrapped
extern float cameraDistance;  // scene units from the origin to the eye
extern bool cameraTouched;    // set by the first arrow key or drag, never cleared

// Pitch limits, 10 and 89 degrees, and distance limits.
inline constexpr float kCameraPitchMin = 0.17453294f;
inline constexpr float kCameraPitchMax = 1.553343f;
inline constexpr float kCameraDistanceMin = 4.0f;
inline constexpr float kCameraDistanceMax = 48.0f;

// The mouse's scale. Dragging grabs the scene: a drag to the right turns its front to the right
// (as the Left key does), a drag downwards tilts its top towards the eye (as the Up key does).
// Two pixels turn as far as one frame of an arrow key, so a drag across the 640-pixel window
// turns the scene half round and the whole tilt range lies within about 280 pixels. One wheel
// notch away from the user brings the eye as close as 16 frames of Page Up (2 of the 44 units
// between the limits); towards the user it moves the eye away as Page Down does.
inline constexpr float kMouseRadiansPerPixel = 0.005f;
inline constexpr float kWheelUnitsPerNotch = 2.0f;

// One frame's camera step: the camera keys once, in a fixed order, then the mouse motion of the
// frame within the same limits, then the automatic turn, which a drag stops for good as an arrow
// key does (the wheel, like the Page keys, does not).
void applyCameraInput(const MouseMotion& mouse);
// The camera step with no mouse motion.
void applyCameraKeys();
