#!/usr/bin/env python3
"""The gallery window under Xvfb: start-up to the first frame, responsiveness, Cancel, the whole
download against the command line, and memory.

Start-up: from starting build/bin/fotomanta-gallery to the first image it puts on its window,
against the designed window build/bin/fotomanta, alternating round by round; the first frame is
noted by the LD_PRELOAD probe of bench/window-bench.py (bench/FrameProbe.cpp).

The rest is bench/tools/gallery_bench (bench/GalleryBench.cpp), in one process against nginx on
127.0.0.1: 200 x 256 KiB pictures through the window and through `fotomanta-cli --gallery` on the
same saved page, alternating; the longest gap between two turns of a 1 ms probe timer on the
window's thread during each download; the time from a click on Cancel to the end of the run
while pictures arrive at 1 MB/s; and the peak resident set of a window that saves 200 pictures of
8 MiB against that of an empty shown window.

The whole item is bench/tools/gallery_item_bench (bench/GalleryItemBench.cpp), against nginx over
https under the shop's own names, reached through the client's resolve table (--resolve for the
command line): a saved page of 5 gallery, 6 option and 30 description pictures of 256 KiB, from
opening it to the frame that shows every preview, then Download to the end of the run, against
`fotomanta-cli --gallery --all` on the same page, alternating; the window thread's longest pause
while 20 dropped pages of that shape are read and previewed; the peak resident set of a window that
previews and saves an item of 41 pictures of 8 MiB, against an empty window.

    bench/gallery-window-bench.py BUILD_DIR [--rounds 11] [--quick] [--only item]
"""
import argparse
import importlib.machinery
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
# The window benchmark's X server and probe; its file name is no module name, so load it by path.
_loader = importlib.machinery.SourceFileLoader("window_bench", os.path.join(HERE, "window-bench.py"))
window_bench = types.ModuleType(_loader.name)
window_bench.__file__ = _loader.path
_loader.exec_module(window_bench)


def figures(command, env):
    out = subprocess.run(command, env=env, check=True, stdout=subprocess.PIPE, text=True).stdout
    values = {}
    for line in out.splitlines():
        name, *rest = line.split()
        values[name] = [float(v) for v in rest]
    return values


def item_figures(item_tool, tool, cli, rounds, work, env):
    """The whole item: first previews, the download after them, a drop of 20 pages, memory."""
    item = figures([item_tool, "previews", cli, str(rounds)], env)
    drops = [figures([item_tool, "drop", "20"], env) for _ in range(3 if rounds < 11 else 5)]
    picture = os.path.join(work, "item-picture.jpg")
    subprocess.run([tool, "picture", picture, str(8 << 20)], env=env, check=True)
    empty = figures([item_tool, "memory", "empty", picture], env)
    full = figures([item_tool, "memory", "run", picture], env)

    def spread(name, scale=1e3):
        median, low, high = item[name]
        return "%8.1f ms  (%.1f–%.1f)" % (median * scale, low * scale, high * scale)

    print("The whole item over https, 5 + 6 + 30 x 256 KiB from a saved page, median of %d alternating "
          "rounds" % rounds)
    print("  window, open to every preview shown %s  %.2fx the command line (%.2f–%.2f); goal <= 1.2"
          % (spread("previews_seconds"), *item["previews_ratio"]))
    print("    of which the pictures fetched     %s" % spread("fetched_seconds"))
    print("  window, Download after the previews %s  %.2fx the command line (%.2f–%.2f); goal <= 0.2"
          % (spread("download_seconds"), *item["download_ratio"]))
    print("  fotomanta-cli --gallery --all        %s" % spread("cli_seconds"))
    print("  pictures fetched twice by the window: %d" % item["fetched_twice"][0])
    gaps = sorted(d["longest_gap_ms"][0] for d in drops)
    print("  20 pages dropped, read and previewed: longest pause %s ms (median %.1f); in %.2f s; goal <= 50"
          % (" ".join("%.1f" % g for g in gaps), statistics.median(gaps),
             statistics.median(d["seconds"][0] for d in drops)))
    size = full["picture_kib"][0]
    previews = full["preview_kib"][0]
    above = full["peak_kib"][0] - empty["peak_kib"][0]
    allowed = 64 * 1024 + size + previews
    print("  41 x %d KiB: peak %d KiB, empty window %d KiB, above it %d KiB; allowed 64 MiB + 1 picture + "
          "%d KiB of previews = %d KiB: %s" % (size, full["peak_kib"][0], empty["peak_kib"][0], above, previews,
                                               allowed, "holds" if above <= allowed else "missed"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--quick", action="store_true", help="5 rounds")
    parser.add_argument("--only", choices=["item"], help="the whole item's figures only")
    args = parser.parse_args()
    if args.quick:
        args.rounds = 5
    build = os.path.abspath(args.build_dir)
    gallery = os.path.join(build, "bin", "fotomanta-gallery")
    designed = os.path.join(build, "bin", "fotomanta")
    probe = os.path.join(build, "bench", "tools", "frame_probe.so")
    tool = os.path.join(build, "bench", "tools", "gallery_bench")
    item_tool = os.path.join(build, "bench", "tools", "gallery_item_bench")
    cli = os.path.join(build, "bin", "fotomanta-cli")
    for path in (gallery, designed, probe, tool, item_tool, cli):
        if not os.path.exists(path):
            print("gallery benchmark skipped: %s is not built" % path)
            return 0
    if shutil.which("Xvfb") is None:
        raise SystemExit("needs Xvfb (./build.sh installs it)")

    work = tempfile.mkdtemp(prefix="fotomanta-gallery-bench-")
    # The gallery window keeps its size and place; every start here begins from none.
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    log = os.path.join(work, "probe.log")
    display = window_bench.Display()
    try:
        env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        item_figures(item_tool, tool, cli, args.rounds, work, env)
        if args.only == "item":
            return 0
        print()
        startup = {"fotomanta-gallery": [], "fotomanta (designed window)": []}
        programs = {"fotomanta-gallery": gallery, "fotomanta (designed window)": designed}
        for r in range(args.rounds + 1):
            order = list(programs) if r % 2 == 0 else list(reversed(programs))
            for name in order:
                program = window_bench.Probed([programs[name]], display.name, probe, log, work)
                seconds = program.first_frame()
                program.stop()
                if r > 0:  # the first round warms the caches
                    startup[name].append(seconds)

        run = figures([tool, "run", cli, str(args.rounds)], env)
        picture = os.path.join(work, "picture.jpg")
        subprocess.run([tool, "picture", picture, str(8 << 20)], env=env, check=True)
        empty = figures([tool, "memory", "empty", picture], env)
        full = figures([tool, "memory", "run", picture], env)

        print("Start-up to the first frame under Xvfb, median of %d alternating rounds" % args.rounds)
        base = statistics.median(startup["fotomanta (designed window)"])
        for name, values in startup.items():
            m = statistics.median(values)
            print("  %-30s %8.1f ms  (%.1f–%.1f) %6.2fx" % (name, m * 1e3, min(values) * 1e3, max(values) * 1e3,
                                                          m / base))
        print("\n200 x 256 KiB from a saved page, median of %d alternating rounds" % args.rounds)
        print("  window, click to end of run     %8.1f ms  (%.1f–%.1f) %6.2fx" % (
            run["window_seconds"][0] * 1e3, run["window_min_max"][0] * 1e3, run["window_min_max"][1] * 1e3,
            run["ratio"][0]))
        print("  fotomanta-cli --gallery, start to exit %4.1f ms  (%.1f–%.1f)  1.00x" % (
            run["cli_seconds"][0] * 1e3, run["cli_min_max"][0] * 1e3, run["cli_min_max"][1] * 1e3))
        print("  longest gap between two probe timer turns: median %.1f ms, worst %.1f ms" % (
            run["longest_gap_ms_median"][0], run["longest_gap_ms_max"][0]))
        print("  Cancel to the end of the run: median %.1f ms, worst %.1f ms" % (
            run["cancel_ms_median"][0], run["cancel_ms_max"][0]))
        size = full["picture_kib"][0]
        above = full["peak_kib"][0] - empty["peak_kib"][0]
        print("\n200 x %d KiB: peak %d KiB, empty window %d KiB, above it %d KiB = 1 picture + %d KiB"
              % (size, full["peak_kib"][0], empty["peak_kib"][0], above, above - size))
    finally:
        display.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
