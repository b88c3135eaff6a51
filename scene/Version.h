// The program's version, as cmake/FluidVersion.cmake tells it at build time: the project's
// version number, and for anything but a tagged release "-dev." with the commit (and ".dirty"
// when the tree had changes). It lives in a library of its own (fluid_version), so that a new
// commit rebuilds one file and relinks, and nothing of the simulation or the scene.
#pragma once

const char* fluidVersion();
