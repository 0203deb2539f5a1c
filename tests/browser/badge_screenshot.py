#!/usr/bin/env python3
"""Takes the screenshot of the toolbar button while an item runs: a real Chromium window (not
headless, which draws no toolbar) on a private X server with openbox, the button pinned, clicked on
a page served on 127.0.0.1, and the recording host holding the item at 12 of 41 pictures.

Usage: badge_screenshot.py OUTPUT.png   (needs xvfb, openbox, xdotool and imagemagick's import)"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from chromium import Chromium  # noqa: E402
from harness import EXTENSION, EXTENSION_ID, HERE, RESOLVER_RULES, FakeHost, PageServer  # noqa: E402

WIDTH, HEIGHT = 900, 520


def start_x():
    """A private X server and openbox on it; gives the display and the processes to stop."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as number:
        display = ":" + number.readline().strip()
    openbox = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    return display, [openbox, xvfb]


def main():
    output = Path(sys.argv[1]).resolve()
    display, x_processes = start_x()
    with tempfile.TemporaryDirectory(prefix="fotomanta-badge-") as folder:
        root = Path(folder)
        server = PageServer(HERE / "pages")
        browser = Chromium(RESOLVER_RULES, display=display,
                           extra_args=[f"--window-size={WIDTH},{HEIGHT}", "--window-position=0,0", "--lang=en-US"],
                           preferences={"extensions": {"pinned_extensions": [EXTENSION_ID]}})
        try:
            release = root / "release"
            FakeHost(root, browser.profile, [{"type": "accepted", "version": 1},
                                             {"type": "progress", "version": 1, "done": 12, "count": 41},
                                             {"pause": str(release)}])
            extension_id, worker = browser.load_extension(EXTENSION)
            tab, _ = browser.open_page(server.url("item.taobao.com", "rendered.html"))
            browser.send("Extensions.triggerAction", {"id": extension_id, "targetId": tab})
            browser.wait_for("the count on the badge", lambda: browser.evaluate(worker, """(async () => {
                const tab = (await chrome.tabs.query({})).find((t) => t.url?.endsWith("rendered.html"));
                return tab !== undefined && await chrome.action.getBadgeText({tabId: tab.id}) === "29%";
            })()"""))
            # The pointer rests on the button, which then shows its tooltip; the button sits left of
            # the extensions menu at this window size.
            subprocess.run(["xdotool", "mousemove", str(WIDTH - 155), "63"], env=dict(os.environ, DISPLAY=display),
                           check=True)
            time.sleep(2.5)  # Chromium shows a tooltip after the pointer rests; nothing to wait on
            subprocess.run(["import", "-display", display, "-window", "root", "-crop", f"{WIDTH}x130+0+0",
                            "+repage", str(output)], check=True)
            release.touch()
        finally:
            browser.close()
            browser.remove()
            server.close()
            for process in x_processes:
                process.terminate()
                process.wait()


if __name__ == "__main__":
    main()
