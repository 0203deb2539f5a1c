#!/usr/bin/env python3
"""The window under Xvfb: start-up to the first frame, and a 200-picture run through the window.

Start-up: from starting build/bin/fotomanta to the first image it puts on its window, against the
least Qt Widgets program that shows a 720 x 448 window with the same captions and release notes in
the same fonts (bench/CaptionsWindow.cpp); the two alternate round by round. The time of the first frame comes from an LD_PRELOAD probe
(bench/FrameProbe.cpp) that notes each image put, each window mapped and each button release, so
nothing in the program's own start-up path measures itself.

Run: xdotool types the item page address into the address field and clicks "开始下载"; the run lasts
from that click's button release, as the program reads it, to the mapping of the completion box.
Against it, the wall time of fotomanta-cli for the same shop, from its start to its exit. The saved
pictures of the first round of each are checked byte for byte. The frames that the window puts on
the screen during the run are counted: the bar paints itself whenever its fill moves.

    bench/window-bench.py BUILD_DIR [--rounds 11] [--quick]
"""
import argparse
import importlib.machinery
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
# The download benchmark's servers and helpers; its file name is no module name, so load it by path.
_loader = importlib.machinery.SourceFileLoader("download_bench", os.path.join(HERE, "download-bench.py"))
download_bench = types.ModuleType(_loader.name)
download_bench.__file__ = _loader.path
_loader.exec_module(download_bench)

TITLE = "Fotomanta3.1"
EDIT1 = (161 + 100, 20 + 10)    # inside the address field
BUTTON1 = (56 + 64, 352 + 28)   # inside "开始下载"


class Display:
    """Xvfb on a display number of its own choosing, without listening on TCP."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                         "-nolisten", "tcp"], pass_fds=[write],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise SystemExit("Xvfb did not start")
        self.name = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Probed:
    """A program started under the probe, with its notes read back as (what, seconds, detail)."""

    def __init__(self, command, display, probe, log, cwd):
        self.log = log
        if os.path.exists(log):
            os.remove(log)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LD_PRELOAD=probe, BENCH_PROBE_LOG=log)
        env.pop("WAYLAND_DISPLAY", None)
        self.start = time.monotonic_ns()
        self.process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def notes(self):
        try:
            with open(self.log) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        out = []
        for line in lines:
            parts = line.split()
            if len(parts) == 3:
                out.append((parts[0], (int(parts[1]) - self.start) / 1e9, int(parts[2])))
        return out

    def wait_for(self, test, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = test(self.notes())
            if found is not None:
                return found
            if self.process.poll() is not None:
                raise SystemExit("%s ended early" % self.process.args[0])
            time.sleep(0.001)
        raise SystemExit("timed out waiting for %s" % self.process.args[0])

    def first_frame(self):
        return self.wait_for(lambda notes: next((t for what, t, _ in notes if what == "frame"), None))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def xdotool(display, *args):
    return subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=display), check=True,
                          stdout=subprocess.PIPE, text=True).stdout.strip()


def window_run(shape, window, display, probe, log, folder):
    """One run through the window; returns the seconds from the click to the completion box, and
    the number of frames the window put on the screen meanwhile."""
    program = Probed([window], display, probe, log, folder)
    try:
        program.first_frame()
        wid = xdotool(display, "search", "--sync", "--name", "^%s$" % TITLE.replace(".", "\\.")).split()[0]
        xdotool(display, "mousemove", "--window", wid, str(EDIT1[0]), str(EDIT1[1]), "click", "1")
        xdotool(display, "type", "--delay", "0", shape.page_url)
        before = len(program.notes())
        xdotool(display, "mousemove", "--window", wid, str(BUTTON1[0]), str(BUTTON1[1]), "click", "1")

        def box_shown(notes):
            later = notes[before:]
            click = next((t for what, t, _ in later if what == "release"), None)
            if click is None:
                return None
            shown = next((t for what, t, w in later if what == "map" and t > click), None)
            if shown is None:
                return None
            frames = sum(1 for what, t, _ in later if what == "frame" and click < t < shown)
            return shown - click, frames
        return program.wait_for(box_shown, timeout=60.0)
    finally:
        program.stop()


def check_saved(shape, folder):
    runs = [d for d in os.listdir(folder) if os.path.isdir(os.path.join(folder, d))]
    if len(runs) != 1:
        raise SystemExit("the window made %d run folders" % len(runs))
    for n, source in enumerate(shape.pictures, 1):
        with open(source, "rb") as a, open(os.path.join(folder, runs[0], "%d.jpg" % n), "rb") as b:
            if a.read() != b.read():
                raise SystemExit("the window's %d.jpg differs from the served picture" % n)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--quick", action="store_true", help="5 rounds")
    args = parser.parse_args()
    if args.quick:
        args.rounds = 5
    build = os.path.abspath(args.build_dir)
    window = os.path.join(build, "bin", "fotomanta")
    captions = os.path.join(build, "bench", "tools", "captions_window")
    probe = os.path.join(build, "bench", "tools", "frame_probe.so")
    cli = os.path.join(build, "bin", "fotomanta-cli")
    for path in (window, captions, probe):
        if not os.path.exists(path):
            print("window benchmark skipped: %s is not built" % path)
            return 0
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            raise SystemExit("needs %s (./build.sh installs it)" % tool)

    work = tempfile.mkdtemp(prefix="fotomanta-window-bench-")
    log = os.path.join(work, "probe.log")
    display = Display()
    shop = download_bench.Shop(work)
    try:
        label, count, size = download_bench.SHAPES[0]
        shape = download_bench.Shape(shop, work, label, count, size, 0)
        shop.start()

        startup = {"fotomanta": [], "captions window": []}
        programs = {"fotomanta": window, "captions window": captions}
        for r in range(args.rounds + 1):
            order = list(programs) if r % 2 == 0 else list(reversed(programs))
            for name in order:
                program = Probed([programs[name]], display.name, probe, log, work)
                seconds = program.first_frame()
                program.stop()
                if r > 0:  # the first round warms the caches
                    startup[name].append(seconds)

        runs = {"window": [], "fotomanta-cli": []}
        frame_counts = []
        for r in range(args.rounds + 1):
            for name in (["window", "fotomanta-cli"] if r % 2 == 0 else ["fotomanta-cli", "window"]):
                folder = shape.fresh("window-%s-%d" % (name, r))
                if name == "window":
                    seconds, frames = window_run(shape, window, display.name, probe, log, folder)
                    if r > 0:
                        frame_counts.append(frames)
                    if r == 0:
                        check_saved(shape, folder)
                else:
                    seconds, _ = download_bench.run([cli, shape.page_url, folder])
                if r > 0:
                    runs[name].append(seconds)

        print("Window start-up to the first frame under Xvfb, median of %d alternating rounds" % args.rounds)
        base = statistics.median(startup["captions window"])
        for name, values in startup.items():
            m = statistics.median(values)
            print("  %-34s %8.1f ms  (%.1f–%.1f) %6.2fx" % (name, m * 1e3, min(values) * 1e3, max(values) * 1e3,
                                                          m / base))
        print("\n%s through the window and through fotomanta-cli, median of %d alternating rounds"
              % (shape.label, args.rounds))
        base = statistics.median(runs["fotomanta-cli"])
        for name, values in [("window, click to completion box", runs["window"]),
                             ("fotomanta-cli, start to exit", runs["fotomanta-cli"])]:
            m = statistics.median(values)
            print("  %-34s %8.1f ms  (%.1f–%.1f) %6.2fx" % (name, m * 1e3, min(values) * 1e3, max(values) * 1e3,
                                                          m / base))
        print("  the window put %d frames on the screen during its run (median)"
              % statistics.median(frame_counts))
    finally:
        shop.stop()
        display.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
