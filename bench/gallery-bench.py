#!/usr/bin/env python3
"""The gallery mode over https: fotomanta-cli --gallery against curl, both from one nginx with TLS on 127.0.0.1.

A certificate authority and a certificate for 127.0.0.1 are made for the run with the openssl
command (in the temporary folder; nothing is kept). For each shape (N pictures of S bytes, each
beginning with a JPEG signature) the shop serves an item page whose inline script lists the N
pictures at https://127.0.0.1:PORT/…. fotomanta-cli --gallery --cacert CA fetches the page and the
pictures; curl --cacert CA fetches the page and the pictures in one invocation (one process, one
kept connection). Rounds alternate, each after a sync of what the one before wrote; a warm-up round
checks every file byte for byte. Reported: median wall and CPU time (user + system of the child),
the ratio to curl; the connections and full TLS handshakes of one run as nginx logged them, also
against a server that ends every connection after 50 requests; peak resident set above a run on a
page without pictures.

    bench/gallery-bench.py BUILD_DIR [--rounds 7] [--runs 1] [--quick]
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
_loader = importlib.machinery.SourceFileLoader("download_bench", os.path.join(HERE, "download-bench.py"))
download_bench = types.ModuleType(_loader.name)
download_bench.__file__ = _loader.path
_loader.exec_module(download_bench)
run, peak_kib, free_port = download_bench.run, download_bench.peak_kib, download_bench.free_port
measure_times, print_times = download_bench.measure_times, download_bench.print_times
KIB, MIB = download_bench.KIB, download_bench.MIB

SHAPES = download_bench.SHAPES
JPEG_HEAD = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00"


def make_certificates(folder, name="127.0.0.1"):
    """A CA and a certificate for `name` (an IPv4 address or a host name, or a tuple of host
    names) signed by it, made now; returns the CA's file."""
    names = (name,) if isinstance(name, str) else tuple(name)
    name = names[0]
    def openssl(*args):
        subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    p = lambda file: os.path.join(folder, file)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=fotomanta bench CA",
            "-keyout", p("ca.key"), "-out", p("ca.pem"))
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout", p("server.key"),
            "-out", p("server.csr"))
    with open(p("ext.cnf"), "w") as f:
        kind = "IP" if name.replace(".", "").isdigit() else "DNS"
        f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n" % ",".join("%s:%s" % (kind, n) for n in names))
    openssl("x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"), "-CAcreateserial",
            "-days", "2", "-extfile", p("ext.cnf"), "-out", p("server.pem"))
    return p("ca.pem")


def gallery_page(pictures):
    """A Taobao item page whose g_config lists `pictures` as its gallery."""
    listed = ",".join('"%s"' % p for p in pictures)
    return ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>item</title></head><body>\n'
            '<script>\nvar g_config = {\n  idata: {\n    item: {\n      auctionImages: [%s]\n    }\n  }\n};\n'
            '</script>\n</body></html>\n' % listed).encode()


class TlsShop(download_bench.Shop):
    """nginx-light with TLS, from bench/`template`, with a certificate for `name`; `ports` are the
    attributes that get a free port each, written for @PORT@, @SHORT_PORT@, … in the template."""

    def __init__(self, work, name="127.0.0.1", template="gallery-nginx.conf.in", ports=("port", "short_port")):
        self.prefix = os.path.join(work, "nginx")
        self.root = os.path.join(work, "www")
        os.makedirs(os.path.join(self.prefix, "temp"))
        os.makedirs(self.root)
        self.ca = make_certificates(self.prefix, name)
        for attribute in ports:
            setattr(self, attribute, free_port())
        with open(os.path.join(HERE, template)) as f:
            conf = f.read()
        conf = conf.replace("@PREFIX@", self.prefix).replace("@ROOT@", self.root)
        for attribute in ports:
            conf = conf.replace("@%s@" % attribute.upper(), str(getattr(self, attribute)))
        self.conf = os.path.join(self.prefix, "nginx.conf")
        with open(self.conf, "w") as f:
            f.write(conf)
        self.log = os.path.join(self.prefix, "access.log")
        self.process = None

    def url(self, path, port=None):
        return "https://127.0.0.1:%d/%s" % (port or self.port, path)

    def logged(self, command):
        """Runs `command` once; the lines nginx logged for it, each split into its fields."""
        start = os.path.getsize(self.log) if os.path.exists(self.log) else 0
        run(command)
        # nginx writes a request's line as it ends; the child has ended, so every line is there.
        with open(self.log) as f:
            f.seek(start)
            return [line.split() for line in f if line.strip()]

    def handshakes(self, command):
        """Runs `command` once; the connections it opened and the full handshakes among them."""
        return connections_and_handshakes(self.logged(command))


def connections_and_handshakes(lines):
    """The connections that logged `lines` came on, and the full TLS handshakes among them."""
    first = {}
    for connection, _, reused, *_ in lines:
        first.setdefault(connection, reused)
    return len(first), sum(1 for reused in first.values() if reused != "r")


class Shape:
    def __init__(self, shop, work, label, count, size, seed):
        import random
        self.label, self.count, self.size = label, count, size
        self.dir = "g%d" % count
        www = os.path.join(shop.root, self.dir)
        os.makedirs(www)
        rng = random.Random(seed)
        self.pictures = []
        for n in range(1, count + 1):
            data = JPEG_HEAD + rng.randbytes(size - len(JPEG_HEAD))
            path = os.path.join(www, "%d.jpg" % n)
            with open(path, "wb") as f:
                f.write(data)
            self.pictures.append(path)
        for port, name in ((shop.port, "item.htm"), (shop.short_port, "short.htm")):
            with open(os.path.join(www, name), "wb") as f:
                f.write(gallery_page([shop.url("%s/%d.jpg" % (self.dir, n), port) for n in range(1, count + 1)]))
        self.page_url = shop.url("%s/item.htm?id=1" % self.dir)
        self.short_page_url = shop.url("%s/short.htm?id=1" % self.dir, shop.short_port)
        self.urls = [shop.url("%s/%d.jpg" % (self.dir, n)) for n in range(1, count + 1)]
        self.ca = shop.ca
        self.out = os.path.join(work, "out", self.dir)

    def fresh(self, name):
        path = os.path.join(self.out, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def gallery(self, cli, page_url, folder):
        return [cli, "--gallery", "-q", "--cacert", self.ca, page_url, folder]

    def contenders(self, cli):
        def fotomanta():
            return self.gallery(cli, self.page_url, self.fresh("fotomanta")), None

        def curl():
            out = self.fresh("curl")
            command = ["curl", "-s", "--cacert", self.ca, self.page_url, "-o", os.path.join(out, "item.htm")]
            for n, url in enumerate(self.urls, 1):
                command += [url, "-o", os.path.join(out, "%d.jpg" % n)]
            return command, None

        return [("fotomanta-cli --gallery", fotomanta), ("curl", curl)]

    def check(self):
        runs = os.listdir(os.path.join(self.out, "fotomanta"))
        if len(runs) != 1:
            raise SystemExit("fotomanta-cli made %d run folders" % len(runs))
        folders = {"fotomanta-cli": os.path.join(self.out, "fotomanta", runs[0]), "curl": os.path.join(self.out, "curl")}
        for name, folder in folders.items():
            for n, source in enumerate(self.pictures, 1):
                with open(source, "rb") as a, open(os.path.join(folder, "%d.jpg" % n), "rb") as b:
                    if a.read() != b.read():
                        raise SystemExit("%s: %d.jpg differs from the served picture" % (name, n))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--runs", type=int, default=1, help="repeat the timed rounds this often")
    parser.add_argument("--quick", action="store_true", help="3 rounds, one run")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.runs = 3, 1
    cli = os.path.abspath(os.path.join(args.build_dir, "bin", "fotomanta-cli"))
    for tool in ("curl", "openssl", "/usr/bin/time", "/usr/sbin/nginx"):
        if shutil.which(tool) is None:
            raise SystemExit("needs %s (./build.sh installs it)" % tool)

    work = tempfile.mkdtemp(prefix="fotomanta-gallery-bench-")
    shop = TlsShop(work)
    try:
        shapes = [Shape(shop, work, label, count, size, seed) for seed, (label, count, size) in enumerate(SHAPES)]
        with open(os.path.join(shop.root, "empty.htm"), "wb") as f:
            f.write(gallery_page([]))
        shop.start()

        print("Gallery mode over https, median of %d alternating rounds (ratio to curl)" % args.rounds)
        for shape in shapes:
            runs = [measure_times(shape, cli, args.rounds) for _ in range(args.runs)]
            print("\n  %s (%d MiB in all)%s" % (shape.label, shape.count * shape.size // MIB,
                                                 "" if args.runs == 1 else ", %d runs" % args.runs))
            print_times(runs, 26)
            if args.runs > 1:
                download_bench.print_run_ratios(runs, "fotomanta-cli --gallery")

        print("\nConnections and full TLS handshakes of one run, counted by nginx")
        for shape in shapes:
            for label, page in (("kept connection", shape.page_url),
                                ("connections end after 50 requests", shape.short_page_url)):
                connections, full = shop.handshakes(shape.gallery(cli, page, shape.fresh("tls")))
                print("  %-16s %-34s %4d connections, %d full handshake%s" % (
                    shape.label, label, connections, full, "" if full == 1 else "s"))
            connections, full = shop.handshakes(["curl", "-s", "--cacert", shop.ca] +
                                                sum(([u, "-o", "/dev/null"] for u in shape.urls), []))
            print("  %-16s %-34s %4d connections, %d full handshake%s" % (
                shape.label, "curl", connections, full, "" if full == 1 else "s"))

        print("\nPeak resident set of fotomanta-cli --gallery (/usr/bin/time, separate runs)")
        empty_dir = os.path.join(work, "out", "empty")
        os.makedirs(empty_dir)
        base_command = [cli, "--gallery", "-q", "--cacert", shop.ca, shop.url("empty.htm"), empty_dir]
        out = subprocess.run(["/usr/bin/time", "-f", "%M"] + base_command, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True)
        base = int(out.stderr.strip().splitlines()[-1])
        print("  %-34s %9d KiB" % ("page without pictures", base))
        for shape in shapes:
            peak = peak_kib(shape.gallery(cli, shape.page_url, shape.fresh("memory")))
            above = peak - base
            print("  %-34s %9d KiB, %d KiB above: the largest picture (%d KiB) %+d KiB" % (
                shape.label, peak, above, shape.size // KIB, above - shape.size // KIB))
    finally:
        shop.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
