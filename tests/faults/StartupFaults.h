// Fault injection for the start-up of the test-only program variants fluid_startup_faults_simd and
// fluid_startup_faults_scalar, which link the shipped programs' code with -Wl,--wrap= of the calls
// listed below (tests/faults/CMakeLists.txt); the shipped programs link none of this. The
// injection is StartupFaults.cpp (allocations, files, the window, the first frame),
// StartupFaultsGl.cpp (contexts, shader compiles, texture uploads) and StartupSteps.cpp (the
// start-up steps named in the record).
//
// Kinds of operation counted from process start until the first frame is shown:
//   alloc    malloc, calloc, realloc, aligned_alloc and operator new, called from our code
//   file     fopen and fread, called from our code
//   window   SDL_CreateWindow (the program's window, the capability probe's hidden window)
//   context  SDL_GL_CreateContext (the capability probe, the device and its retry)
//   compile  glCompileShader
//   upload   glTexImage2D
//
// FLUID_FAULT=<kind>:<n> makes the n-th operation of that kind fail as the system would (null,
// ENOMEM, std::bad_alloc, a read error, a shader that does not compile, an upload the driver
// refuses with a GL error); <kind>:<n>+ fails the n-th and every later one. Several faults are
// separated by commas. Without FLUID_FAULT nothing fails and the run only counts.
//
// The variants also record, on stderr in lines starting "startup-faults: ": each fault
// injected with the start-up step it hit, and at exit the counts, the message boxes, whether
// the window was shown and how many frames were. Message boxes are recorded instead of shown
// (FLUID_FAULTS_SHOW_BOXES=1 shows them), since the program's stderr copy already carries
// their text. After the first frame has been shown the program is asked to quit, so that every
// run ends by itself through the normal release. FLUID_FAULTS_STEPS=1 also records the counts as
// each start-up step begins.
#pragma once

namespace startup_faults {

enum class Kind { kAlloc, kFile, kWindow, kContext, kCompile, kUpload };

// Counts one operation of kind; true when it is to fail. Counts stop at the first frame.
bool operationFails(Kind kind);

// The start-up step running while one lives, named in the record of a fault and, with
// FLUID_FAULTS_STEPS=1, recorded with the counts as it begins. The wrappers of the step functions
// (StartupSteps.cpp) make one for the call they stand in for.
class Step {
public:
    explicit Step(const char* name);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    const char* previous_;
};

// The water view's set-up reads its own effect file and makes its own targets; a fault anywhere
// in it has the view's outcome, so the steps inside it keep this name.
inline constexpr char kWaterViewStep[] = "water view";

}  // namespace startup_faults
