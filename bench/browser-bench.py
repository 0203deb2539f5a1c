#!/usr/bin/env python3
"""The toolbar button in a real headless Chromium, timed: a click on an item page of 41 pictures
of 256 KiB, through fotomanta-host to the gallery window, which saves the whole item at once.

Three contenders, in an order that turns round by round, the first round a warm-up:
  click, window running   the window already listens on its socket;
  click, window started   no window runs, so the host starts one (offscreen);
  fotomanta-cli           `--gallery --all` on the page the tab rendered, saved to a file.
For each click: from sending the click (Extensions.triggerAction) to the window's "accepted"
message, which it sends once the page is a row of its Pages list, and to its "done" message,
which it sends once the last picture is saved. Both are stamped in the extension's service worker
as they arrive (its HostPort.Receive, wrapped); the saved folder named by "done" is then checked
on disk: every picture there, byte for byte, and the newest file's time is printed beside.

The page comes from a plain http server on 127.0.0.1 under the shop's name (item.taobao.com, by
Chromium's resolver rules, so nothing leaves loopback); the description and the pictures from
nginx over https at 127.0.0.1 under a certificate made at run time. The window takes no resolve
table from outside, so the pictures are addressed by the loopback address itself; the window
trusts the authority through SSL_CERT_FILE, the command line through --cacert.

    bench/browser-bench.py BUILD_DIR [--rounds 11] [--quick] [--picture-kib 256]
"""
import argparse
import hashlib
import importlib.machinery
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "browser"))
from chromium import CHROMIUM, Chromium  # noqa: E402
from harness import EXTENSION, RESOLVER_RULES, PageServer, RealHost  # noqa: E402


def load(name, file):
    """The bench script `file`, whose file name is no module name, loaded by path."""
    loader = importlib.machinery.SourceFileLoader(name, os.path.join(HERE, file))
    module = types.ModuleType(loader.name)
    module.__file__ = loader.path
    loader.exec_module(module)
    return module


gallery_bench = load("gallery_bench", "gallery-bench.py")
latency_bench = load("latency_bench", "latency-bench.py")
KIB = gallery_bench.KIB
GALLERY, OPTIONS, DESCRIPTION = 5, 6, 30
PATIENCE = 120

# Stamps each message of the host as the worker hears it, before the extension shows it.
WRAP_RECEIVE = """(() => {
  globalThis.benchHeard = [];
  if (!HostPort.prototype.benchWrapped) {
    const receive = HostPort.prototype.Receive;
    HostPort.prototype.Receive = function (message) {
      benchHeard.push({type: message?.type, folder: message?.folder, words: message?.message, at: performance.timeOrigin + performance.now()});
      return receive.call(this, message);
    };
    HostPort.prototype.benchWrapped = true;
  }
  return true;
})()"""
RENDERED = ("(document.doctype ? new XMLSerializer().serializeToString(document.doctype) + '\\n' : '')"
            " + document.documentElement.outerHTML")


class Item:
    """The item's 41 pictures on the https shop; its copies, one for each click (the window takes
    an item once, and keeps what it fetched for a row), each with a page in the page server's
    folder, an item id and picture addresses of its own, over the same files."""

    def __init__(self, shop, pages_folder, picture_bytes):
        rng = random.Random(41)
        self.shop, self.pages_folder = shop, pages_folder
        self.files = os.path.join(shop.root, "item")
        os.makedirs(self.files)
        self.digests = []
        self.stems = ["g%d" % n for n in range(1, GALLERY + 1)] + ["o%d" % n for n in range(1, OPTIONS + 1)] + [
            "d%d" % n for n in range(1, DESCRIPTION + 1)]
        for stem in self.stems:
            data = gallery_bench.JPEG_HEAD + rng.randbytes(picture_bytes - len(gallery_bench.JPEG_HEAD))
            with open(os.path.join(self.files, stem + ".jpg"), "wb") as f:
                f.write(data)
            self.digests.append(hashlib.sha256(data).hexdigest())
        self.digests.sort()

    def page(self, number):
        """Writes copy `number`: its pictures (links to the item's files), its description answer and
        its page; gives the page's path under the page server."""
        item_id = str(latency_bench.FIRST_ITEM + number)
        folder = os.path.join(self.files, item_id)
        os.makedirs(folder)
        origin = "https://127.0.0.1:%d/item/%s" % (self.shop.port, item_id)
        for stem in self.stems:
            os.symlink(os.path.join(self.files, stem + ".jpg"), os.path.join(folder, stem + ".jpg"))
        address = {stem: "%s/%s.jpg" % (origin, stem) for stem in self.stems}
        with open(os.path.join(folder, "desc.js"), "wb") as f:
            f.write(latency_bench.description_answer([address[s] for s in self.stems[GALLERY + OPTIONS:]]))
        options = [(latency_bench.OPTION_NAMES[n - 1], address["o%d" % n]) for n in range(1, OPTIONS + 1)]
        os.makedirs(os.path.join(self.pages_folder, item_id))
        with open(os.path.join(self.pages_folder, item_id, "item.htm"), "wb") as f:
            f.write(latency_bench.item_page(item_id, "AMZ头盔镜片 %d" % number, [address[s] for s in self.stems[:GALLERY]],
                                            [(latency_bench.GROUP, options)], origin + "/desc.js"))
        return "%s/item.htm?id=%s" % (item_id, item_id)

    def check(self, folder, who):
        """Every picture saved in `folder` byte for byte and nothing else; the newest file's time."""
        found, newest = [], 0.0
        for top, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(top, name)
                with open(path, "rb") as f:
                    found.append(hashlib.sha256(f.read()).hexdigest())
                newest = max(newest, os.stat(path).st_mtime)
        if sorted(found) != self.digests:
            raise SystemExit("%s: %d files in %s, %d of the %d pictures whole"
                             % (who, len(found), folder, len(set(found) & set(self.digests)), len(self.digests)))
        return newest


class Clicks:
    """One Chromium with the extension and the built host; each click on a fresh tab of the page."""

    def __init__(self, host_program, gallery_program, address, authority):
        # address(n): the address of the item's page copy n.
        self.address, self.gallery_program = address, gallery_program
        # Chromium hands its environment to the host and so to the window the host starts.
        os.environ["SSL_CERT_FILE"] = authority
        self.browser = Chromium(RESOLVER_RULES)
        self.extension_id, self.worker = self.browser.load_extension(EXTENSION)
        self.host = RealHost(host_program, self.browser)
        self.round = 0

    def window_env(self):
        root = self.browser.root
        return dict(os.environ, HOME=str(root / "home"), XDG_CONFIG_HOME=str(root / "home" / ".config"),
                    XDG_CACHE_HOME=str(root / "home" / ".cache"), XDG_RUNTIME_DIR=str(self.browser.runtime),
                    QT_QPA_PLATFORM="offscreen")

    def ensure_window(self):
        """A window listening on the socket, started here (untimed) when none is."""
        if self.host.listener() is None:
            subprocess.Popen([self.gallery_program], env=self.window_env(), stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            self.browser.wait_for("the window's socket", self.host.listener)
            # Let it finish its start-up before the click.
            time.sleep(0.5)

    def no_window(self):
        self.host.stop()
        self.browser.wait_for("the windows' end", lambda: not self.host.windows() and self.host.listener() is None)

    def rendered_page(self, path):
        """Writes the page as the tab renders it to `path`, for the command line."""
        tab, session = self.browser.open_page(self.address(0))
        with open(path, "w", encoding="utf-8") as f:
            f.write(self.browser.evaluate(session, RENDERED))
        self.browser.send("Target.closeTarget", {"targetId": tab})

    def click(self, item):
        """One click: seconds to the row (accepted), to the last picture saved (done), to the
        newest saved file."""
        self.round += 1
        tab, _ = self.browser.open_page(self.address(self.round))
        self.browser.evaluate(self.worker, WRAP_RECEIVE)
        start = time.time()
        self.browser.send("Extensions.triggerAction", {"id": self.extension_id, "targetId": tab})
        heard = self.browser.wait_for("the window's last answer", lambda: (lambda h: h if h and h[-1]["type"] in (
            "done", "error", "cancelled") else None)(self.browser.evaluate(self.worker, "benchHeard")), PATIENCE)
        self.browser.send("Target.closeTarget", {"targetId": tab})
        by_type = {message["type"]: message for message in heard}
        if "done" not in by_type or "accepted" not in by_type:
            raise SystemExit("the click ended with %s" % heard[-1])
        newest = item.check(by_type["done"]["folder"], "the window")
        shutil.rmtree(by_type["done"]["folder"])
        return (by_type["accepted"]["at"] / 1e3 - start, by_type["done"]["at"] / 1e3 - start, newest - start)

    def close(self):
        """Stops the windows and Chromium; fails when Chromium reached beyond 127.0.0.1."""
        self.host.stop()
        self.browser.close()
        try:
            addresses, queries = self.browser.connections()
        finally:
            self.browser.remove()
        beyond = {address for address in addresses if not address.startswith("127.0.0.1:")}
        if beyond or queries:
            raise SystemExit("Chromium reached beyond 127.0.0.1: %s %s" % (sorted(beyond), sorted(queries)))


def spread(values, scale=1e3):
    return "%8.1f ms  (%.1f–%.1f)" % (statistics.median(values) * scale, min(values) * scale, max(values) * scale)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--quick", action="store_true", help="5 rounds")
    parser.add_argument("--picture-kib", type=int, default=256, help="the size of each picture")
    args = parser.parse_args()
    if args.quick:
        args.rounds = 5
    if not os.access(CHROMIUM, os.X_OK):
        print("browser benchmark skipped: Debian's chromium (%s) is not installed; "
              "`sudo apt-get install --no-install-recommends chromium` adds it" % CHROMIUM)
        return 0
    build = os.path.abspath(args.build_dir)
    host_program = os.path.join(build, "bin", "fotomanta-host")
    gallery_program = os.path.join(build, "bin", "fotomanta-gallery")
    cli = os.path.join(build, "bin", "fotomanta-cli")
    for path in (host_program, gallery_program, cli):
        if not os.path.exists(path):
            print("browser benchmark skipped: %s is not built" % path)
            return 0

    work = tempfile.mkdtemp(prefix="fotomanta-browser-bench-")
    shop = gallery_bench.TlsShop(work)
    pages_folder = os.path.join(work, "pages")
    os.makedirs(pages_folder)
    item = Item(shop, pages_folder, args.picture_kib * KIB)
    pages = PageServer(pages_folder)
    clicks = None
    try:
        shop.start()
        clicks = Clicks(host_program, gallery_program,
                        lambda number: pages.url("item.taobao.com", item.page(number)), shop.ca)
        page_file = os.path.join(work, "item.htm")
        clicks.rendered_page(page_file)
        out = os.path.join(work, "cli")

        def cli_run():
            os.makedirs(out)
            seconds, _ = gallery_bench.run([cli, "--gallery", "--all", "-q", "--cacert", shop.ca, page_file, out])
            item.check(out, "fotomanta-cli")
            shutil.rmtree(out)
            return seconds

        def running():
            clicks.ensure_window()
            return clicks.click(item)

        def started():
            clicks.no_window()
            figures = clicks.click(item)
            if len(clicks.host.windows()) != 1:
                raise SystemExit("the host started %d windows, not one" % len(clicks.host.windows()))
            return figures

        contenders = [("running", running), ("started", started), ("cli", cli_run)]
        times = {name: [] for name, _ in contenders}
        for r in range(args.rounds + 1):
            turn = r % len(contenders)
            for name, measure in contenders[turn:] + contenders[:turn]:
                subprocess.run(["sync"], check=True)
                value = measure()
                if r > 0:  # the first round warms the caches and checks every contender
                    times[name].append(value)
    finally:
        if clicks:
            clicks.close()
        pages.close()
        shop.stop()
        shutil.rmtree(work, ignore_errors=True)

    cli_median = statistics.median(times["cli"])
    print("The toolbar button in headless Chromium, an item of %d x %d KiB over https, median of %d "
          "alternating rounds" % (len(item.digests), args.picture_kib, args.rounds))
    for name, label, goal in (("running", "window running", 0.3), ("started", "window started", 1.5)):
        rows = [t[0] for t in times[name]]
        saved = [t[1] for t in times[name]]
        newest = [t[2] for t in times[name]]
        print("  click, %s: to the row shown     %s  goal <= %d ms" % (label, spread(rows), goal * 1e3))
        print("  click, %s: to the last picture  %s  %.2fx the command line; goal <= 1.1"
              % (label, spread(saved), statistics.median(saved) / cli_median))
        print("    newest saved file's time, from the click  %s" % spread(newest))
        print("    from the row to the newest saved file     %s" % spread([t[2] - t[0] for t in times[name]]))
    print("  fotomanta-cli --gallery --all, the page saved  %s" % spread(times["cli"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
