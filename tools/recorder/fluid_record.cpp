// Records the frames the program would show for a key script, without a window or a display:
//
//   fluid_record_<build> --frames N [--keys FILE] [--out PATH] [--every K] [--size WxH]
//
// (options in RecordOptions.h). Frame f (0-based) holds the keys the script gives for frame f,
// exactly as the trace tool steps it; the picture after frame f is frame number f + 1.
// Exit status: 0 done; 2 bad arguments, key script or output path (one line on stderr, nothing
// left behind); 1 the headless device or the scene could not start, or the machine lacks an
// H.264 encoder; 130 interrupted (nothing left behind).
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>

#include "tools/lib/harness/KeyScript.h"
#include "tools/lib/harness/ScriptedKeys.h"
#include "tools/recorder/FrameSink.h"
#include "tools/recorder/HeadlessProgram.h"
#include "tools/recorder/ProgressBar.h"
#include "tools/recorder/RecordOptions.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kCannotStartStatus = 1;
constexpr int kInterruptedStatus = 130;

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "fluid_record: %s\n", message.c_str());
    return status;
}

bool readKeyScript(const std::string& path, harness::KeyScript& script, std::string& error) {
    std::string text;
    if (!harness::readKeyScriptFile(path, text)) {
        error = "cannot read key file \"" + path + "\"";
        return false;
    }
    return script.parse(text, error);
}

}  // namespace

int main(int argc, char** argv) {
    RecordOptions options;
    std::string error;
    if (!parseRecordOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return fail(kUsageStatus, error);
    harness::KeyScript script;
    if (!options.keysPath.empty() && !readKeyScript(options.keysPath, script, error))
        return fail(kUsageStatus, error);

    // The output is tried before the device starts: a wrong path is the common mistake.
    std::unique_ptr<FrameSink> sink = makeFrameSink(options);
    SinkError sinkError;
    if (sink && !sink->open(HeadlessProgram::kWidth, HeadlessProgram::kHeight, sinkError))
        return fail(sinkError.missingSupport ? kCannotStartStatus : kUsageStatus,
                    sinkError.message);

    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    harness::ScriptedKeys keys;
    HeadlessProgram program;
    if (!program.start(error)) {
        if (sink)
            sink->abandon();
        return fail(kCannotStartStatus, error);
    }

    const auto begin = std::chrono::steady_clock::now();
    ProgressBar progress(stderr, ::isatty(STDERR_FILENO) == 1, options.frames);
    std::vector<std::uint8_t> picture;
    for (std::uint64_t f = 0; f < options.frames; ++f) {
        if (interrupted) {
            progress.clear();
            if (sink)
                sink->abandon();
            return fail(kInterruptedStatus,
                        "interrupted after " + std::to_string(f) + " frames; nothing written");
        }
        script.holdKeysOf(f);
        program.frame();
        const std::uint64_t frameNumber = f + 1;
        if (sink && frameNumber % options.every == 0) {
            if (!program.picture(picture)) {
                sink->abandon();
                return fail(kCannotStartStatus, "the rendered picture cannot be read back");
            }
            if (!sink->write(frameNumber, picture.data(), sinkError)) {
                progress.clear();
                sink->abandon();
                return fail(kUsageStatus, sinkError.message);
            }
        }
        progress.update(frameNumber);
    }
    if (sink && !sink->finish(sinkError)) {
        progress.clear();
        sink->abandon();
        return fail(kUsageStatus, sinkError.message);
    }
    progress.clear();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    char timing[96];
    std::snprintf(timing, sizeof timing, "%llu frames in %.1f s (%.1f frames/s)",
                  static_cast<unsigned long long>(options.frames), seconds,
                  seconds > 0 ? double(options.frames) / seconds : 0.0);
    std::fprintf(stderr, "fluid_record: %s; %s\n", timing,
                 sink ? ("wrote " + sink->summary()).c_str() : "nothing written (no --out)");
    program.stop();
    return 0;
}
