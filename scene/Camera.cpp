/*
 * Adds one frame of keys and mouse motion to the camera globals, from which the frame then builds
 * its matrices. Each change to pitch or distance is clamped at once, so a value that starts within
 * its limits leaves within them, while yaw may grow without bound. The steps are per call, not per
 * second, so a higher frame rate turns the view faster.
 */
#include "scene/Camera.h"

#include "fluid/KeyState.h"

float cameraPitch = 0.7853982f;
float cameraYaw = 0.0f;
float cameraDistance = 32.0f;
bool cameraTouched = false;

namespace {
constexpr float kAngleStep = 0.01f;      // radians per frame
constexpr float kDistanceStep = 0.125f;  // scene units per frame

bool held(int virtualKey) {
    return isKeyDown(virtualKey);
}
}  // namespace

void applyCameraKeys() {
    applyCameraInput(MouseMotion{});
}

void applyCameraInput(const MouseMotion& mouse) {
    // Each key acts on its own; a limit replaces the result only when it lies strictly beyond.
    if (held(vk::kDown)) {
        cameraPitch -= kAngleStep;
        if (cameraPitch < kCameraPitchMin)
            cameraPitch = kCameraPitchMin;
        cameraTouched = true;
    }
    // Down has already been clamped here, so with both keys held at the lower limit the pitch ends
    // at 0.1745 + 0.01, one step above it.
    if (held(vk::kUp)) {
        cameraPitch += kAngleStep;
        if (cameraPitch > kCameraPitchMax)
            cameraPitch = kCameraPitchMax;
        cameraTouched = true;
    }
    if (held(vk::kLeft)) {
        cameraYaw += kAngleStep;
        cameraTouched = true;
    }
    if (held(vk::kRight)) {
        cameraYaw -= kAngleStep;
        cameraTouched = true;
    }
    if (held(vk::kPageUp)) {
        cameraDistance -= kDistanceStep;
        if (cameraDistance < kCameraDistanceMin)
            cameraDistance = kCameraDistanceMin;
    }
    if (held(vk::kPageDown)) {
        cameraDistance += kDistanceStep;
        if (cameraDistance > kCameraDistanceMax)
            cameraDistance = kCameraDistanceMax;
    }
    // No motion leaves every value exactly as the keys left it.
    if (mouse.dragX != 0.0f || mouse.dragY != 0.0f) {
        cameraYaw += mouse.dragX * kMouseRadiansPerPixel;
        cameraPitch += mouse.dragY * kMouseRadiansPerPixel;
        if (cameraPitch < kCameraPitchMin)
            cameraPitch = kCameraPitchMin;
        if (cameraPitch > kCameraPitchMax)
            cameraPitch = kCameraPitchMax;
        cameraTouched = true;
    }
    if (mouse.wheelNotches != 0.0f) {
        // Three notches forward at distance 8 give 8 - 6 = 2, which the lower limit makes 4.
        cameraDistance -= mouse.wheelNotches * kWheelUnitsPerNotch;
        if (cameraDistance < kCameraDistanceMin)
            cameraDistance = kCameraDistanceMin;
        if (cameraDistance > kCameraDistanceMax)
            cameraDistance = kCameraDistanceMax;
    }
    // Tested last, so the frame that first touches the camera already skips the automatic turn.
    if (!cameraTouched)
        cameraYaw += kAngleStep;
}
