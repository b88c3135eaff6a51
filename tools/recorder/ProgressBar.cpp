// The progress line's text, and its redrawing at most ten times a second so that the terminal
// does not slow the recording down.
#include "tools/recorder/ProgressBar.h"

std::string progressLine(std::uint64_t done, std::uint64_t total, double seconds) {
    constexpr int kBarWidth = 20;
    if (done > total)
        done = total;
    const double fraction = total == 0 ? 1.0 : double(done) / double(total);
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::string line(kBarWidth + 2, '.');
    line.front() = '[';
    line.back() = ']';
    line.replace(1, std::size_t(filled), std::size_t(filled), '#');
    char text[128];
    std::snprintf(text, sizeof text, " %llu/%llu frames", static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total));
    line += text;
    if (done > 0 && seconds > 0.0) {
        const double rate = double(done) / seconds;
        const double left = double(total - done) / rate;
        std::snprintf(text, sizeof text, "  %.1f frames/s  %.0f s left", rate, left);
        line += text;
    }
    return line;
}

ProgressBar::ProgressBar(std::FILE* out, bool enabled, std::uint64_t total)
    : out_(out), enabled_(enabled), total_(total) {}

void ProgressBar::update(std::uint64_t done) {
    if (!enabled_)
        return;
    const Clock::time_point now = Clock::now();
    if (drawn_ && done < total_ && now - lastDrawn_ < std::chrono::milliseconds(100))
        return;
    lastDrawn_ = now;
    drawn_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // "\033[K" erases what a longer earlier line left to the right.
    std::fprintf(out_, "\r%s\033[K", progressLine(done, total_, seconds).c_str());
    std::fflush(out_);
}

void ProgressBar::clear() {
    if (!enabled_ || !drawn_)
        return;
    std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
    drawn_ = false;
}
