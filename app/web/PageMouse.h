// The mouse on the web page: dragging with the left button on the canvas and the wheel over it
// move the camera, as on the desktop. A drag that starts on the canvas goes on outside it until
// the button is released, as a captured mouse does.
#pragma once

// Starts listening; false when the browser refused a listener.
bool listenToPageMouse(const char* canvas);
void stopListeningToPageMouse(const char* canvas);
