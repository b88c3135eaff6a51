// The mouse on the web page: dragging with the left button on the canvas and the wheel over it
// move the camera, as on the desktop. A drag that starts on the canvas goes on outside it until
// the button is released, as a captured mouse does. The page's touch gestures (page.js) come in
// through the same motion: one finger dragged as the left button, two fingers pinched as the wheel.
// Positions arrive in CSS pixels and are turned into the canvas's pixels, which the camera counts.
#pragma once

// Starts listening; false when the browser refused a listener.
bool listenToPageMouse(const char* canvas);
void stopListeningToPageMouse(const char* canvas);

// A drag of the left button or of one finger, in CSS pixels (rightwards and downwards positive).
// Nothing while the canvas is not listened to.
void addPageDrag(double cssX, double cssY);
// Two fingers' distance grown (positive: apart, bringing the eye closer) by cssSpreadChange CSS
// pixels, as wheel notches away from the user. Nothing while the canvas is not listened to.
void addPagePinch(double cssSpreadChange);
