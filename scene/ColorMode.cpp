/*
 * Starts from the default each time and lets later key tests overwrite earlier ones.
 */
#include "scene/ColorMode.h"

#include "fluid/KeyState.h"

ColorMode colorMode = kColorDensityTint;

void chooseColorModeFromKeys() {
    colorMode = kColorDensityTint;
    if (isKeyDown(vk::kC))
        colorMode = kColorVelocity;
    if (isKeyDown(vk::kX))
        colorMode = kColorDensityGrey;
}
