#!/usr/bin/env python3
"""Runs a start-up fault variant (fluid_startup_faults_simd or _scalar) once per failure point.

A first run only counts the operations of each kind that start-up performs (allocations, file
operations, windows, OpenGL contexts, shader compiles, texture uploads). Then, for every kind and
every n up to its count, the variant runs with FLUID_FAULT=<kind>:<n> on a private Xvfb display,
and the run must end with exit code 0, by itself, with the window never shown and with exactly
the start-up messages designed for the step the fault hit (one box each, no other); or, where a
step retries (the device is created a second time after a first failure), start normally. Under
a sanitizer build the runs are also checked for leaks: LeakSanitizer's report makes the exit code
non-zero. Under a sanitizer build every run is also checked for leaks: LeakSanitizer's report
(LSAN_OPTIONS as the test sets them: the suppressions of tests/faults/lsan.supp, exit code left
alone) must name no leak allocated from our program; leaks whose allocation stack lies wholly in
the system's libraries (the driver, SDL's D-Bus connection) are not ours to fix.

    startup-faults.py --program build/tests/faults/fluid_startup_faults_simd [--jobs 2]
                      [--kinds alloc,file,...]

Prints the counts, every run that did not behave, and the figure "failure points tried N,
handled M"; exits 1 when a run did not behave.
"""

import argparse
import concurrent.futures
import os
import re
import signal
import subprocess
import sys
import tempfile

KINDS = ["alloc", "file", "window", "context", "compile", "upload"]

WINDOW = "ウィンドウの作成に失敗."
RENDER = "Render初期化エラー"
GRAPHICS_OBJECT = "Direct3Dの初期化に失敗しました."
SHADER_MODEL = "ShaderModel 3.0 に対応していません"
DEVICE = "Direct3Dデバイスを初期化できませんでした."
EFFECT_CAPTION = "[シェーダーコンパイルエラー]"
DECLARATION = "頂点宣言の作成に失敗しました."
PARTICLES = "パーティクル用のメモリを確保できませんでした."
TEXTURE = "テクスチャがロードできませんでした."
# The water view is an addition: a fault while it is made leaves W doing nothing, says why in
# one line on stderr, and the program starts as designed.
WATER_OFF = "water view unavailable (W does nothing): "

# What start-up may show for a fault in each step: lists of messages in order. None stands for
# a normal start (window shown, first frame drawn, no message), WATER_OFF for a normal start with
# the water view's one line.
DESIGNED = {
    "entry": [[WINDOW]],
    "window": [[WINDOW]],
    "graphics object": [[GRAPHICS_OBJECT, RENDER]],
    # Render's own steps: the capability probe, the device (a first failure is retried and
    # the retry makes start-up go on normally), the effect's path.
    "render": [[GRAPHICS_OBJECT, RENDER], [SHADER_MODEL, RENDER], [DEVICE, RENDER],
               [EFFECT_CAPTION, RENDER], None],
    "effect": [[EFFECT_CAPTION, RENDER]],
    # The scene's own steps: the vertex declaration, the texture names.
    "scene": [[DECLARATION], [TEXTURE]],
    "particles": [[PARTICLES]],
    "texture": [[TEXTURE]],
    "water view": [WATER_OFF],
}

RECORD = re.compile(r"^startup-faults: (first frame|exit) (.*)$", re.M)
INJECTED = re.compile(r"^startup-faults: injected (\w+) (\d+) in (.+)$", re.M)
MESSAGE = re.compile(r"^\[[^\]\n]+\] ", re.M)
LEAK = re.compile(r"^(Direct|Indirect) leak of .*?(?=^\n|\Z)", re.M | re.S)
SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def fields(text):
    return {k: int(v) for k, v in (item.split("=") for item in text.split())}


def display_lost(err):
    """The run could not reach the display before any fault was injected: the X server refused
    a connection of the moment (seen rarely with two runs starting at once)."""
    return "startup-faults: injected" not in err and "no display:" in err


def connection_dropped(status):
    """The run died of SIGPIPE: the only pipe or socket it writes besides stderr, which this
    script holds open, is its X connection, so the X server dropped it (seen once in 1350 runs,
    two at a time on one server)."""
    return status == -signal.SIGPIPE


def run(program, display, fault, timeout, attempts=3):
    """Exit code (None after the time limit) and stderr of one run. A run that lost the display
    before its fault, or whose X connection the server dropped, is started again, up to
    attempts times in all."""
    for _ in range(attempts):
        status, err = run_once(program, display, fault, timeout)
        if not display_lost(err) and not connection_dropped(status):
            break
    return status, err


def run_once(program, display, fault, timeout):
    env = dict(os.environ)
    env["DISPLAY"] = display
    for name in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "FLUID_FAULTS_SHOW_BOXES"):
        env.pop(name, None)
    if fault:
        env["FLUID_FAULT"] = fault
    else:
        env.pop("FLUID_FAULT", None)
    try:
        done = subprocess.run([program], cwd=os.path.dirname(program), env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, ""
    return done.returncode, done.stderr.decode("utf-8", "replace")


def our_leaks(err, program):
    """LeakSanitizer's reports of blocks allocated from our program: a frame of the allocation
    stack in the program or in one of our source files."""
    ours = []
    for leak in LEAK.finditer(err):
        frames = leak.group(0).splitlines()[1:]
        if any(os.path.basename(program) in f or SOURCE_ROOT in f for f in frames):
            ours.append(leak.group(0).splitlines()[0])
    return ours


def judge(kind, n, status, err, program):
    """Empty when the run behaved, else what was wrong."""
    if status is None:
        return "did not end within the time limit"
    leaks = our_leaks(err, program)
    if leaks:
        return "leaks: " + "; ".join(leaks)
    records = {m.group(1): fields(m.group(2)) for m in RECORD.finditer(err)}
    if status != 0:
        return f"exit code {status}"
    if "exit" not in records:
        return "ended without its record (not through the normal exit)"
    end = records["exit"]
    hit = INJECTED.search(err)
    if not hit or hit.group(1) != kind or int(hit.group(2)) != n:
        return "the fault was not injected"
    step = hit.group(3)
    if step not in DESIGNED:
        return f"fault in step '{step}', which has no designed outcome"
    shown = end["shown"] == 1
    messages = MESSAGE.findall(err)
    started = shown and end["frames"] >= 1 and end["boxes"] == 0 and not messages
    for outcome in DESIGNED[step]:
        if outcome == WATER_OFF:
            if started and err.count(WATER_OFF) == 1:
                return ""
            continue
        if outcome is None:
            if started:
                return ""
            continue
        if shown or end["boxes"] != len(outcome) or len(messages) != len(outcome):
            continue
        # In order: each message is found after the previous one.
        at = 0
        for text in outcome:
            at = err.find(text, at)
            if at < 0:
                break
            at += len(text)
        if at >= 0:
            return ""
    return (f"in step '{step}': window shown {int(shown)}, {end['boxes']} boxes, "
            f"messages {[line.strip() for line in err.splitlines() if MESSAGE.match(line)]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--timeout", type=float, default=120)
    # Every k-th allocation only (the first and the last always): most of start-up's allocations
    # are alike (the effect files' parsing), and a slow build (the sanitizers) need not try each.
    parser.add_argument("--alloc-every", type=int, default=1)
    args = parser.parse_args()
    program = os.path.abspath(args.program)

    # A private display: Xvfb picks a free number and writes it to the pipe.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        print("Xvfb could not be started", file=sys.stderr)
        return 1
    display = ":" + number
    try:
        status, err = run(program, display, None, args.timeout)
        records = {m.group(1): fields(m.group(2)) for m in RECORD.finditer(err)}
        first = records.get("first frame")
        leaks = our_leaks(err, program)
        if status != 0 or not first or first["boxes"] != 0 or leaks:
            print(f"the run without a fault did not start normally (exit code {status}):\n{err}")
            return 1
        kinds = [k for k in args.kinds.split(",") if k]
        print("start-up performs: " + ", ".join(f"{k} {first[k]}" for k in KINDS), flush=True)

        def tried(kind):
            count = first[kind]
            if kind != "alloc" or args.alloc_every <= 1:
                return list(range(1, count + 1))
            return sorted(set(range(1, count + 1, args.alloc_every)) | {count})

        points = [(k, n) for k in kinds for n in tried(k)]
        # The retry of the device: its first context fails, the second is used.
        points.append(("context", "2+"))
        failures = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(run, program, display, f"{k}:{n}", args.timeout): (k, n)
                       for k, n in points}
            for future in concurrent.futures.as_completed(futures):
                kind, n = futures[future]
                status, err = future.result()
                if n == "2+":
                    # Context creation failing on the first attempt and on the retry.
                    problem = judge(kind, 2, status, err, program)
                    if not problem and DEVICE not in err:
                        problem = "the device's message is missing"
                else:
                    problem = judge(kind, n, status, err, program)
                if problem:
                    failures.append((kind, n, problem, err))
        for kind, n, problem, err in sorted(failures, key=lambda f: (f[0], str(f[1])))[:30]:
            tail = "\n    ".join(err.strip().splitlines()[-6:])
            print(f"FAIL {kind}:{n}: {problem}\n    {tail}")
        if failures:
            by_kind = {}
            for kind, _, _, _ in failures:
                by_kind[kind] = by_kind.get(kind, 0) + 1
            print("not handled: " + ", ".join(f"{k} {c}" for k, c in sorted(by_kind.items())))
        print(f"failure points tried {len(points)}, handled {len(points) - len(failures)}")
        return 1 if failures else 0
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
