#!/usr/bin/env python3
"""Whole downloads and their memory: fotomanta-cli against curl and wget, all from one nginx on 127.0.0.1.

For each shape (N pictures of S bytes) the shop serves an item page that lists the N pictures on the
same host, and the pictures. The contenders run one after another within each round, in an order
that turns round by round, each after a sync of what the one before wrote; a warm-up round checks
every output file byte for byte. Reported: the
median wall time and the median CPU time (user + system, from the child's own rusage), and the
ratio to curl. Floors: curl of the N pictures to /dev/null, and curl of one file of the same bytes.
Memory: peak resident set of fotomanta-cli under /usr/bin/time (a separate run each), minus that
of a run against a page without links, against the largest picture; and the peak of --list on a
20 MB UTF-8 page against the page.

    bench/download-bench.py BUILD_DIR [--rounds 7] [--runs 1] [--quick] [--json FILE]
"""
import argparse
import json
import os
import random
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KIB = 1024
MIB = 1024 * KIB
SHAPES = [("200 x 256 KiB", 200, 256 * KIB), ("16 x 8 MiB", 16, 8 * MIB)]
ITEM = "item.taobao.htm"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def item_page(links):
    """The markup of a Taobao item page's picture list, one picture per line."""
    lines = ['<html><head><title>item</title></head><body>', '<ul class="tb-pic tb-s40">']
    lines += ['<li><a href="#"><img src="%s" alt="pic"></a></li>' % link for link in links]
    lines += ['</ul><div class="tb-share-opt"></div></body></html>', '']
    return "\n".join(lines).encode()


def big_utf8_page(size):
    """A page of about `size` bytes, markup with Chinese text (about 6 % of the bytes), two links in its list."""
    row = ('<li class="item J_TGoldData" data-id="%d"><a href="//detail.example/item.htm?id=%d'
           '&amp;spm=a1z10.3-c.w4002.1" target="_blank" class="item-name J_TGoldData">连衣裙 冬 women dress</a>'
           '<span class="c-price">￥199.00</span><span class="sale-num">12</span></li>\n')
    rows, total, i = [], 0, 0
    while total < size:
        line = row % (i, i)
        rows.append(line)
        total += len(line.encode())
        i += 1
    head = '<html><body><ul class="tb-pic tb-s40">\n<li><img src="http://img.example/a.jpg"></li>\n'
    tail = '<li><img src="http://img.example/b.jpg"></li>\n</ul><div class="tb-share-opt"></div></body></html>\n'
    return (head + "".join(rows) + tail).encode()


class Shop:
    """nginx-light on 127.0.0.1 with the config from bench/nginx.conf.in."""

    def __init__(self, work):
        self.prefix = os.path.join(work, "nginx")
        self.root = os.path.join(work, "www")
        os.makedirs(os.path.join(self.prefix, "temp"))
        os.makedirs(self.root)
        self.port = free_port()
        with open(os.path.join(HERE, "nginx.conf.in")) as f:
            conf = f.read()
        conf = conf.replace("@PREFIX@", self.prefix).replace("@ROOT@", self.root)
        conf = conf.replace("@PORT@", str(self.port))
        self.conf = os.path.join(self.prefix, "nginx.conf")
        with open(self.conf, "w") as f:
            f.write(conf)
        self.process = None

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def start(self, preexec_fn=None):
        """Starts nginx (`preexec_fn` as subprocess takes it) and waits until it accepts connections."""
        self.process = subprocess.Popen(["/usr/sbin/nginx", "-p", self.prefix, "-e",
                                         os.path.join(self.prefix, "error.log"), "-c", self.conf],
                                        preexec_fn=preexec_fn)
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise SystemExit("nginx did not start; see " + os.path.join(self.prefix, "error.log"))

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait()


def run(command, cwd=None, preexec_fn=None):
    """Runs a command with its output dropped (`preexec_fn` as subprocess takes it); returns wall
    seconds and user + system seconds."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             preexec_fn=preexec_fn)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise SystemExit("failed (%d): %s" % (child.returncode, " ".join(command[:4])))
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(command):
    """Peak resident set of one run, in KiB, from /usr/bin/time (the child's own rusage)."""
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, check=True, text=True)
    return int(out.stderr.strip().splitlines()[-1])


class Shape:
    def __init__(self, shop, work, label, count, size, seed):
        self.label, self.count, self.size = label, count, size
        self.dir = "s%d" % count
        www = os.path.join(shop.root, self.dir)
        os.makedirs(www)
        rng = random.Random(seed)
        self.pictures = []
        with open(os.path.join(www, "all.bin"), "wb") as whole:
            for n in range(1, count + 1):
                data = rng.randbytes(size)
                path = os.path.join(www, "%d.jpg" % n)
                with open(path, "wb") as f:
                    f.write(data)
                whole.write(data)
                self.pictures.append(path)
        urls = [shop.url("%s/%d.jpg" % (self.dir, n)) for n in range(1, count + 1)]
        # The user information "img" lets the link pattern ("http://img" ... ".jpg") find them.
        links = [u.replace("http://", "http://img@") for u in urls]
        with open(os.path.join(www, ITEM), "wb") as f:
            f.write(item_page(links))
        self.page_url = shop.url("%s/%s?id=1" % (self.dir, ITEM))
        self.urls = urls
        self.whole_url = shop.url("%s/all.bin" % self.dir)
        self.out = os.path.join(work, "out", self.dir)
        self.list_file = os.path.join(work, self.dir + ".list")
        with open(self.list_file, "w") as f:
            f.write("\n".join([self.page_url] + urls) + "\n")

    def fresh(self, name):
        path = os.path.join(self.out, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def contenders(self, cli):
        def fotomanta():
            return [cli, self.page_url, self.fresh("fotomanta")], None

        def curl():
            out = self.fresh("curl")
            command = ["curl", "-s", self.page_url, "-o", os.path.join(out, ITEM)]
            for n, url in enumerate(self.urls, 1):
                command += [url, "-o", os.path.join(out, "%d.jpg" % n)]
            return command, None

        def wget():
            out = self.fresh("wget")
            return ["wget", "-q", "-i", self.list_file], out

        def curl_null():
            command = ["curl", "-s"]
            for url in self.urls:
                command += [url, "-o", "/dev/null"]
            return command, None

        def curl_whole():
            out = self.fresh("whole")
            return ["curl", "-s", self.whole_url, "-o", os.path.join(out, "all.bin")], None

        return [("fotomanta-cli", fotomanta), ("curl", curl), ("wget", wget),
                ("curl, pictures to /dev/null", curl_null), ("curl, one file of the same bytes", curl_whole)]

    def check(self):
        """Every saved picture of every contender equals its source, byte for byte."""
        runs = os.listdir(os.path.join(self.out, "fotomanta"))
        if len(runs) != 1:
            raise SystemExit("fotomanta-cli made %d run folders" % len(runs))
        folders = {"fotomanta-cli": os.path.join(self.out, "fotomanta", runs[0]),
                   "curl": os.path.join(self.out, "curl"), "wget": os.path.join(self.out, "wget")}
        for name, folder in folders.items():
            for n, source in enumerate(self.pictures, 1):
                with open(source, "rb") as a, open(os.path.join(folder, "%d.jpg" % n), "rb") as b:
                    if a.read() != b.read():
                        raise SystemExit("%s: %d.jpg differs from the served picture" % (name, n))
        with open(os.path.join(self.out, "whole", "all.bin"), "rb") as f:
            if os.fstat(f.fileno()).st_size != self.count * self.size:
                raise SystemExit("the one file arrived short")


def measure_times(shape, cli, rounds, preexec_fn=None):
    contenders = shape.contenders(cli)
    for _, make in contenders:  # warm-up round, checked
        command, cwd = make()
        run(command, cwd, preexec_fn)
    shape.check()
    samples = {name: ([], []) for name, _ in contenders}
    for r in range(rounds):
        turn = r % len(contenders)
        for name, make in contenders[turn:] + contenders[:turn]:
            command, cwd = make()
            # The previous contender's files go to the disk first, so that no one pays for another's
            # writeback or is throttled for it.
            os.sync()
            wall, cpu = run(command, cwd, preexec_fn)
            samples[name][0].append(wall)
            samples[name][1].append(cpu)
    return {name: (statistics.median(w), statistics.median(c)) for name, (w, c) in samples.items()}


def print_times(runs, width, peer="curl"):
    """Prints a row a contender: its wall and CPU medians and their ratios to the peer's (curl's),
    each as the span over the runs."""
    ratio = "/ " + peer
    print("  %-*s %15s %8s %15s %8s" % (width, "", "wall", ratio, "CPU", ratio))

    def span(values, fmt):
        return fmt % min(values) if len(values) == 1 else (fmt + "–" + fmt) % (min(values), max(values))
    for name in runs[0]:
        walls = [r[name][0] for r in runs]
        cpus = [r[name][1] for r in runs]
        wr = [r[name][0] / r[peer][0] for r in runs]
        cr = [r[name][1] / r[peer][1] for r in runs]
        print("  %-*s %13s s %8s %13s s %8s" % (width, name, span(walls, "%.3f"), span(wr, "%.2f"),
                                                span(cpus, "%.3f"), span(cr, "%.2f")))


def print_run_ratios(runs, name):
    """Prints the ratios of contender `name`'s wall and CPU medians to curl's, one a run."""
    print("  %s / curl, run by run: wall %s; CPU %s" % (
        name, " ".join("%.2f" % (r[name][0] / r["curl"][0]) for r in runs),
        " ".join("%.2f" % (r[name][1] / r["curl"][1]) for r in runs)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--runs", type=int, default=1, help="repeat the timed rounds this often")
    parser.add_argument("--quick", action="store_true", help="3 rounds, one run")
    parser.add_argument("--json", help="write the figures to this file too")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.runs = 3, 1
    cli = os.path.abspath(os.path.join(args.build_dir, "bin", "fotomanta-cli"))
    for tool in ("curl", "wget", "/usr/bin/time", "/usr/sbin/nginx"):
        if shutil.which(tool) is None:
            raise SystemExit("needs %s (./build.sh installs it)" % tool)

    work = tempfile.mkdtemp(prefix="fotomanta-bench-")
    shop = Shop(work)
    figures = {"times": {}, "memory": {}}
    try:
        shapes = [Shape(shop, work, label, count, size, seed)
                  for seed, (label, count, size) in enumerate(SHAPES)]
        with open(os.path.join(shop.root, "nolink.htm"), "wb") as f:
            f.write(item_page([]))
        big = big_utf8_page(20 * 1000 * 1000)
        with open(os.path.join(shop.root, "big.htm"), "wb") as f:
            f.write(big)
        shop.start()

        print("Whole download, median of %d alternating rounds (ratio to curl)" % args.rounds)
        for shape in shapes:
            runs = [measure_times(shape, cli, args.rounds) for _ in range(args.runs)]
            figures["times"][shape.label] = runs
            print("\n  %s (%d MiB in all)%s" % (shape.label, shape.count * shape.size // MIB,
                                                 "" if args.runs == 1 else ", %d runs" % args.runs))
            print_times(runs, 34)
            if args.runs > 1:
                print_run_ratios(runs, "fotomanta-cli")

        print("\nPeak resident set of fotomanta-cli (/usr/bin/time, separate runs)")
        nolink_dir = os.path.join(work, "out", "nolink")
        os.makedirs(nolink_dir)
        base = peak_kib([cli, shop.url("nolink.htm?id=1"), nolink_dir])
        print("  %-34s %9d KiB" % ("page without links", base))
        for shape in shapes:
            peak = peak_kib([cli, shape.page_url, shape.fresh("memory")])
            above = peak - base
            figures["memory"][shape.label] = (peak, base)
            print("  %-34s %9d KiB, %d KiB above: %.2fx the largest picture (%d KiB), %+d KiB beside it"
                  % (shape.label, peak, above, above * KIB / shape.size, shape.size // KIB,
                     above - shape.size // KIB))
        peak = peak_kib([cli, "--list", shop.url("big.htm?id=1")])
        figures["memory"]["--list, 20 MB UTF-8 page"] = (peak, base)
        print("  %-34s %9d KiB: %.2fx the page (%.2fx above the no-link run)"
              % ("--list, 20 MB UTF-8 page", peak, peak * KIB / len(big), (peak - base) * KIB / len(big)))
    finally:
        shop.stop()
        shutil.rmtree(work, ignore_errors=True)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=1)


if __name__ == "__main__":
    sys.exit(main())
