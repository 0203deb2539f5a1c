#!/usr/bin/env python3
"""The gallery mode over a link with real latency: fotomanta-cli --gallery --all against curl, round trips of 0, 10 and 30 ms.

The link: two network namespaces made for the run, one for the clients and one for nginx, each
with a tap device, joined by bench/tools/latency_link (bench/LatencyLink.cpp), which writes every
frame read from one tap to the other after half the round trip, one first-in first-out queue per
direction, nothing dropped. In each namespace lo keeps only 127.0.0.1/32 and route_localnet is
on, so the server is 127.0.0.2 and the clients 127.0.0.3, reached only through the taps (MTU
1500, txqueuelen 10000). The server's congestion control is set on its route to the clients
(`ip route … congctl`, cubic unless told). Nothing leaves the two namespaces; they end with the
script, as do the link and nginx. As root the namespaces are made directly; otherwise the script
runs itself inside `unshare -rn`, which needs /dev/net/tun open to the user.

The shop: nginx-light over https with HTTP/2 offered (`listen 443 ssl http2`) under a certificate
for shop.fotomanta.test and img.fotomanta.test made with its authority by openssl at the start;
the clients reach both names with --resolve and trust the authority with --cacert. Saved item
pages name their gallery and option pictures; each page's description address (on the shop host)
answers the description, which names the description pictures (on the picture host). Shapes:
1 and 5 items of 5 gallery + 6 option + 30 description pictures of 64 KiB, and 1 item of
5 gallery + 5 description pictures of 2 MiB; every picture has bytes of its own behind a JPEG
signature.

The contenders, alternating round by round, each after a sync of what the one before wrote, all
fetching the same description answers and pictures: `fotomanta-cli --gallery --all -q -i PAGES`
(and with --http1.1 when it knows that option), and curl with a -K file of the same addresses:
sequential (`--http1.1`), `-Z --parallel-max 6 --http1.1`, and `--http2 -Z`. A warm-up round
checks every file byte for byte; medians of the wall and CPU time. Once per shape, nginx's log
says how each contender used the wire (requests, connections, protocol). Also: the round trip
measured as the time of a TCP connect, the link's own throughput at 0 ms (one and four http
downloads of 256 MiB) and its CPU time, frames dropped and TCP segments sent again, the
peak resident set (/usr/bin/time) of fotomanta-cli for 5 items at each round trip, and the same
runs on the server's own loopback (no link) for comparison. At the longest round trip, the gallery
window's first previews of a 41-picture item against the command line's --all (bench/tools/
gallery_item_bench previews-at, under Xvfb in the clients' namespace).

    bench/latency-bench.py BUILD_DIR [--rounds 5] [--quick] [--round-trips loopback,0,10,30]
                           [--shapes all] [--congestion cubic] [--tun /dev/net/tun] [--no-window]
"""
import argparse
import contextlib
import ctypes
import hashlib
import importlib.machinery
import json
import os
import select
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.machinery.SourceFileLoader("gallery_bench", os.path.join(HERE, "gallery-bench.py"))
gallery_bench = types.ModuleType(_loader.name)
gallery_bench.__file__ = _loader.path
_loader.exec_module(gallery_bench)
_loader = importlib.machinery.SourceFileLoader("gallery_window_bench", os.path.join(HERE, "gallery-window-bench.py"))
gallery_window_bench = types.ModuleType(_loader.name)
gallery_window_bench.__file__ = _loader.path
_loader.exec_module(gallery_window_bench)
window_bench = gallery_window_bench.window_bench
download_bench = gallery_bench.download_bench
KIB, MIB = download_bench.KIB, download_bench.MIB
JPEG_HEAD = gallery_bench.JPEG_HEAD

SHOP_HOST, IMAGE_HOST = "shop.fotomanta.test", "img.fotomanta.test"
CLIENT, SERVER = "127.0.0.3", "127.0.0.2"
CLIENT_TAP, SERVER_TAP = "fmlink-c", "fmlink-s"
CLIENT_MAC, SERVER_MAC = "02:66:6d:00:00:03", "02:66:6d:00:00:02"
GROUP = "颜色分类"
OPTION_NAMES = ["红色", "黄色", "透明", "黑色", "白色", "茶色"]
FIRST_ITEM = 45383719000
# (label, items, gallery, options, description, picture size)
SHAPES = [("1 item, 41 x 64 KiB", 1, 5, 6, 30, 64 * KIB),
          ("5 items, 41 x 64 KiB", 5, 5, 6, 30, 64 * KIB),
          ("1 item, 10 x 2 MiB", 1, 5, 0, 5, 2 * MIB)]
MEMORY_SHAPE = "5 items, 41 x 64 KiB"
BULK_BYTES = 256 * MIB
# Set by the script for the copy of itself it runs inside `unshare -rn`.
IN_USER_NAMESPACE = "FOTOMANTA_LATENCY_BENCH_USERNS"

CLONE_NEWNET = 0x40000000
PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


class NotAllowed(Exception):
    """The machine lets no network namespace or tap device be made here."""


def _call(result, what):
    if result != 0:
        error = ctypes.get_errno()
        raise OSError(error, "%s: %s" % (what, os.strerror(error)))


def die_with_parent():
    """For a child: the kernel ends it when the script ends, however the script ends."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class Namespaces:
    """Network namespaces made by this process, each held only by a descriptor of the process, so
    each ends with it once nothing runs inside. The script's thread enters one with inside();
    the children it starts there are in it too."""

    def __init__(self):
        self.home = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
        self.made = []

    def make(self):
        if _libc.unshare(CLONE_NEWNET) != 0:
            error = ctypes.get_errno()
            raise NotAllowed("no network namespace can be made here (unshare: %s)" % os.strerror(error))
        try:
            fd = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
        finally:
            _call(_libc.setns(self.home, CLONE_NEWNET), "setns")
        self.made.append(fd)
        return fd

    @contextlib.contextmanager
    def inside(self, fd):
        back = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
        try:
            _call(_libc.setns(fd, CLONE_NEWNET), "setns")
            yield
        finally:
            _call(_libc.setns(back, CLONE_NEWNET), "setns")
            os.close(back)

    def close(self):
        for fd in self.made + [self.home]:
            os.close(fd)
        self.made = []


def ip(*args):
    subprocess.run(["ip"] + list(args), check=True)


def write_sysctl(name, value):
    """Sets a sysctl of the namespace the script's thread is in."""
    path = "/proc/sys/" + name.replace(".", "/")
    if os.path.exists(path):
        with open(path, "w") as f:
            f.write(str(value))


def configure_side(tap, address, peer, mac, peer_mac, congestion=None):
    """One end of the link, in the namespace the thread is in: lo only 127.0.0.1/32, the tap up
    with `address` and a route to `peer`, its neighbour fixed (no ARP on the link)."""
    ip("link", "set", "lo", "up")
    ip("addr", "del", "127.0.0.1/8", "dev", "lo")
    ip("addr", "add", "127.0.0.1/32", "dev", "lo")
    # Each connection starts afresh: without this the kernel keeps a closed connection's slow-start
    # threshold and round trip for the next one to the same address, so one contender's run
    # (or the link's own throughput test) would shape the next one's start.
    write_sysctl("net.ipv4.tcp_no_metrics_save", 1)
    for device in ("all", "default", tap):
        write_sysctl("net.ipv4.conf.%s.route_localnet" % device, 1)
        # No router solicitations or address detection crossing the link between the runs.
        write_sysctl("net.ipv6.conf.%s.disable_ipv6" % device, 1)
    ip("link", "set", "dev", tap, "address", mac, "mtu", "1500", "txqueuelen", "10000", "up")
    ip("addr", "add", address, "peer", peer, "dev", tap)
    ip("neigh", "replace", peer, "lladdr", peer_mac, "dev", tap, "nud", "permanent")
    if congestion:
        ip("route", "replace", peer, "dev", tap, "src", address, "congctl", congestion)


class Link:
    """bench/tools/latency_link between the namespaces of the descriptors `client` and `server`,
    steered through its standard input."""

    def __init__(self, tool, client, server, tun, time_limit):
        self.process = subprocess.Popen(
            [tool, "--time-limit", str(time_limit), "--tun", tun, "/proc/self/fd/%d" % client, CLIENT_TAP,
             "/proc/self/fd/%d" % server, SERVER_TAP],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1, pass_fds=(client, server))
        if self.answer(10) != "ready":
            status = self.process.wait()
            if status == 3:
                raise NotAllowed("the link's tap devices cannot be made (%s)" % tun)
            raise SystemExit("latency_link did not start (exit %d)" % status)

    def answer(self, seconds=10):
        ready, _, _ = select.select([self.process.stdout], [], [], seconds)
        if not ready:
            raise SystemExit("latency_link did not answer")
        return self.process.stdout.readline().strip()

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.answer()

    def set_round_trip(self, ms):
        if self.command("delay %d" % (ms * 1000 // 2)) != "ok":
            raise SystemExit("latency_link refused the delay")

    def stats(self):
        words = self.command("stats").split()
        return {words[i]: float(words[i + 1]) for i in range(0, len(words), 2)}

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()  # its end of input stops it
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class LinkShop(gallery_bench.TlsShop):
    """nginx-light in the server's namespace from bench/latency-nginx.conf.in, on ports 443 and 80."""

    def __init__(self, work):
        super().__init__(work, (SHOP_HOST, IMAGE_HOST), "latency-nginx.conf.in", ())
        self.port, self.http_port = 443, 80
        with open(self.conf) as f:
            conf = f.read().replace("@HOSTS@", "%s %s" % (SHOP_HOST, IMAGE_HOST))
        with open(self.conf, "w") as f:
            f.write(conf)
        self.resolve = sum((["--resolve", "%s:443:%s" % (h, SERVER)] for h in (SHOP_HOST, IMAGE_HOST)), [])

    def start(self):
        """Starts nginx in the namespace the thread is in; it ends when the script does."""
        super().start(preexec_fn=die_with_parent)

    def wire(self, command):
        """Runs `command` once: its requests, connections and protocols as nginx logged them."""
        lines = self.logged(command)
        protocols = sorted({line[1] for line in lines})
        statuses = sorted({line[2] for line in lines})
        return len(lines), len({line[0] for line in lines}), protocols, statuses


def item_page(item_id, title, gallery, groups, description_address):
    """A saved Taobao item page naming its gallery and option pictures and, in g_config's descUrl,
    the address that answers its description."""
    listed = ",".join('"%s"' % p for p in gallery)
    page = ['<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>%s-淘宝网</title></head><body>\n'
            "<script>\nvar g_config = {\n    itemId           : '%s',\n"
            "    descUrl          : location.protocol==='http:' ? '%s' : '%s',\n"
            "    idata            : {\n        item : {\n            title : '%s',\n"
            "            auctionImages    : [%s]\n        }\n    }\n};\n</script>\n"
            % (title, item_id, description_address.replace("https:", "http:"), description_address, title, listed)]
    for group, options in groups:
        page.append('<dl class="J_Prop tb-prop tb-clear  J_Prop_Color ">\n  <dt class="tb-property-type">%s</dt>\n'
                    '  <dd><ul data-property="%s" class="J_TSaleProp tb-img tb-clearfix">\n' % (group, group))
        for value, (name, address) in enumerate(options, 28320):
            page.append('    <li data-value="1627207:%d">\n      <a href="javascript:;" style="background:url(%s) '
                        'center no-repeat;">\n        <span>%s</span>\n      </a>\n    </li>\n'
                        % (value, address, name))
        page.append("  </ul></dd>\n</dl>\n")
    page.append("</body></html>\n")
    return "".join(page).encode()


def description_answer(pictures):
    """What the shop's description address answers: the description's markup as one script string."""
    html = "".join('<p><img align="absmiddle" src="%s" width="750"></p>' % p for p in pictures)
    return ("var desc='%s';" % html.replace("\\", "\\\\").replace("'", "\\'")).encode()


class Shape:
    """Saved pages of `items` items and their files on the server, with the same addresses for curl;
    each picture of bytes of its own, or every one the bytes `same`."""

    def __init__(self, shop, work, index, label, items, gallery, options, description, size, same=None):
        import random
        self.label, self.shop = label, shop
        self.out = os.path.join(work, "out", "s%d" % index)
        rng = random.Random(index)
        self.sources = {}  # digest of each served picture: its file
        self.addresses = []
        self.bytes = 0
        pages = []
        for i in range(items):
            item_id = str(FIRST_ITEM + 100 * index + i)
            folder = "s%d/%s" % (index, item_id)
            os.makedirs(os.path.join(shop.root, folder))

            def picture(stem):
                data = same or JPEG_HEAD + rng.randbytes(size - len(JPEG_HEAD))
                path = os.path.join(shop.root, folder, stem + ".jpg")
                with open(path, "wb") as f:
                    f.write(data)
                self.sources[hashlib.sha256(data).hexdigest()] = path
                self.bytes += len(data)
                address = "https://%s/%s/%s.jpg" % (IMAGE_HOST, folder, stem)
                self.addresses.append(address)
                return address
            gallery_pictures = [picture("g%d" % n) for n in range(1, gallery + 1)]
            option_list = [(OPTION_NAMES[n - 1], picture("o%d" % n)) for n in range(1, options + 1)]
            description_pictures = [picture("d%d" % n) for n in range(1, description + 1)]
            answer = os.path.join(shop.root, folder, "desc.js")
            with open(answer, "wb") as f:
                f.write(description_answer(description_pictures))
            description_address = "https://%s/%s/desc.js" % (SHOP_HOST, folder)
            self.addresses.append(description_address)
            page = os.path.join(work, "pages", "s%d" % index, item_id + ".htm")
            os.makedirs(os.path.dirname(page), exist_ok=True)
            with open(page, "wb") as f:
                f.write(item_page(item_id, "AMZ头盔镜片 第%d款" % (i + 1), gallery_pictures,
                                  [(GROUP, option_list)] if option_list else [], description_address))
            pages.append(page)
        self.pictures = len(self.sources)
        self.pages_file = os.path.join(work, "s%d.txt" % index)
        with open(self.pages_file, "w") as f:
            f.write("".join(p + "\n" for p in pages))
        self.curl_config = os.path.join(work, "s%d.curlrc" % index)
        with open(self.curl_config, "w") as f:
            for n, address in enumerate(self.addresses):
                f.write('url = "%s"\noutput = "%d.jpg"\n' % (address, n))
        self.http11 = False

    def fresh(self, name):
        path = os.path.join(self.out, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def fotomanta(self, cli, folder, *flags):
        return [cli, "--gallery", "--all", "-q"] + list(flags) + ["-i", self.pages_file] + self.shop.resolve + [
            "--cacert", self.shop.ca, folder]

    def curl(self, folder, *flags):
        return ["curl", "-sf", "--create-dirs", "--output-dir", folder, "--cacert", self.shop.ca] + \
            self.shop.resolve + list(flags) + ["-K", self.curl_config]

    def commands(self, cli):
        """Each contender's name, its output folder's name and a function that makes its command."""
        made = [("fotomanta-cli --gallery --all", "fotomanta", lambda out: self.fotomanta(cli, out))]
        if self.http11:
            made.append(("fotomanta-cli --http1.1", "fotomanta-http11",
                         lambda out: self.fotomanta(cli, out, "--http1.1")))
        made += [("curl -K --http1.1", "curl", lambda out: self.curl(out, "--http1.1")),
                 ("curl -Z --parallel-max 6 --http1.1", "curl-z6",
                  lambda out: self.curl(out, "-Z", "--parallel-max", "6", "--http1.1")),
                 ("curl --http2 -Z", "curl-h2", lambda out: self.curl(out, "--http2", "-Z"))]
        return made

    def contenders(self, cli):
        def make(folder, command):
            return lambda: (command(self.fresh(folder)), None)
        return [(name, make(folder, command)) for name, folder, command in self.commands(cli)]

    def check(self):
        """Every picture saved by each, byte for byte, and nothing else (the description answers
        are curl's files more)."""
        for _, folder, _ in self.commands(""):
            found = []
            for top, _, names in os.walk(os.path.join(self.out, folder)):
                for name in names:
                    with open(os.path.join(top, name), "rb") as f:
                        found.append(hashlib.sha256(f.read()).hexdigest())
            pictures = [digest for digest in found if digest in self.sources]
            extra = len(found) - len(pictures)
            if sorted(pictures) != sorted(self.sources) or extra != (
                    len(self.addresses) - self.pictures if folder.startswith("curl") else 0):
                raise SystemExit("%s: %d of %d pictures saved whole, %d other files"
                                 % (folder, len(set(pictures)), self.pictures, extra))


def measured_round_trip(port=80, tries=7):
    """The median time of a TCP connect to the server, in ms: one round trip."""
    times = []
    for _ in range(tries):
        start = time.perf_counter()
        socket.create_connection((SERVER, port), 5).close()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1e3


def congestion_in_use(namespaces, server):
    """The congestion control of a live connection from the client to the server, as ss shows it
    at the server."""
    with socket.create_connection((SERVER, 80), 5):
        with namespaces.inside(server):
            out = subprocess.run(["ss", "-tin", "state", "established", "( sport = :80 )"],
                                 capture_output=True, text=True).stdout
    words = out.split()
    return next((w for w in words if w in ("cubic", "bbr", "reno", "bic", "htcp", "vegas", "westwood")), "unknown")


def counter(path, prefix, name):
    """One counter of /proc/net/snmp or /proc/net/netstat, whose rows come in pairs of names and values."""
    with open(path) as f:
        rows = [line.split() for line in f if line.startswith(prefix)]
    return int(rows[1][rows[0].index(name)])


def link_counters(namespaces, side, tap):
    """Frames dropped by the tap and its queue, TCP segments sent again, tail-loss probes, and
    segments the peer reported to have had twice (D-SACK: the first copy was not lost), in the
    namespace `side`."""
    with namespaces.inside(side):
        device = subprocess.run(["ip", "-s", "-j", "link", "show", "dev", tap], capture_output=True, text=True,
                                check=True).stdout
        stats = json.loads(device)[0]["stats64"]
        queues = subprocess.run(["tc", "-s", "-j", "qdisc", "show", "dev", tap], capture_output=True, text=True,
                                check=True).stdout
        dropped = stats["rx"]["dropped"] + stats["tx"]["dropped"] + sum(q.get("drops", 0) for q in json.loads(queues))
        return (dropped, counter("/proc/net/snmp", "Tcp:", "RetransSegs"),
                counter("/proc/net/netstat", "TcpExt:", "TCPLossProbes"),
                counter("/proc/net/netstat", "TcpExt:", "TCPDSACKRecv"))


def bulk_rate(shop, streams):
    """`streams` http downloads of the bulk file at once to /dev/null, in MB/s."""
    command = ["curl", "-s", "-Z", "--parallel-max", str(streams)]
    for n in range(streams):
        command += ["http://%s:%d/bulk.bin?%d" % (SERVER, shop.http_port, n), "-o", "/dev/null"]
    start = time.perf_counter()
    subprocess.run(command, check=True, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return streams * BULK_BYTES / 1e6 / (time.perf_counter() - start)


def window_previews(namespaces, client, build_dir, cli, shop, work, rounds):
    """The gallery window's first previews of the 41-picture item, against the command line's
    --all, through bench/tools/gallery_item_bench under Xvfb in the client's namespace; None when
    the window's benchmark is not built."""
    item_tool = os.path.join(build_dir, "bench", "tools", "gallery_item_bench")
    picture_tool = os.path.join(build_dir, "bench", "tools", "gallery_bench")
    if not all(os.access(t, os.X_OK) for t in (item_tool, picture_tool)) or shutil.which("Xvfb") is None:
        return None
    picture = os.path.join(work, "window-picture.jpg")
    subprocess.run([picture_tool, "picture", picture, str(SHAPES[0][5])], check=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), stdout=subprocess.DEVNULL)
    with open(picture, "rb") as f:
        data = f.read()
    # A new item each round, and one to warm up.
    items = Shape(shop, work, len(SHAPES), "window", rounds + 1, *SHAPES[0][2:6], same=data)
    resolve = [shop.resolve[i] for i in range(1, len(shop.resolve), 2)]
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), QT_QPA_PLATFORM="xcb")
    env.pop("WAYLAND_DISPLAY", None)
    with namespaces.inside(client):
        display = window_bench.Display()
        try:
            env["DISPLAY"] = display.name
            return gallery_window_bench.figures([item_tool, "previews-at", cli, shop.ca, items.pages_file] + resolve,
                                                env)
        finally:
            display.stop()


def run_in_user_namespace():
    """Runs this script again inside `unshare -rn`, where it may make namespaces without root;
    False when the machine does not allow it."""
    if subprocess.run(["unshare", "-rn", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        return False
    env = dict(os.environ, **{IN_USER_NAMESPACE: "1"})
    os.execvpe("unshare", ["unshare", "-rn", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="3 rounds")
    parser.add_argument("--round-trips", default="loopback,0,10,30",
                        help="round trips in ms, comma-separated; loopback: the server's own, no link")
    parser.add_argument("--shapes", default="all", help="comma-separated shape numbers (1–3), or all")
    parser.add_argument("--congestion", default="cubic", help="the server's congestion control on its route")
    parser.add_argument("--tun", default="/dev/net/tun", help="the tun device to make the taps with")
    parser.add_argument("--time-limit", type=int, default=1800, help="seconds before the benchmark gives up")
    parser.add_argument("--no-window", dest="window", action="store_false",
                        help="leave out the gallery window's previews at the longest round trip")
    args = parser.parse_args()
    if args.quick:
        args.rounds = 3
    build_dir = os.path.abspath(args.build_dir)
    cli = os.path.join(build_dir, "bin", "fotomanta-cli")
    link_tool = os.path.join(build_dir, "bench", "tools", "latency_link")
    for tool in ("curl", "openssl", "ip", "ss", "tc", "/usr/bin/time", "/usr/sbin/nginx", cli, link_tool):
        if shutil.which(tool) is None:
            raise SystemExit("needs %s (./build.sh installs it and builds the rest)" % tool)
    round_trips = [None if t == "loopback" else int(t) for t in args.round_trips.split(",")]
    chosen = SHAPES if args.shapes == "all" else [SHAPES[int(n) - 1] for n in args.shapes.split(",")]

    if os.geteuid() != 0 and not os.environ.get(IN_USER_NAMESPACE):
        run_in_user_namespace()
        print("latency benchmark skipped: this machine lets no network namespace be made "
              "(not root, and `unshare -rn` is refused)")
        return 0

    def give_up(number, _):
        raise SystemExit("the benchmark took longer than %d s and stopped" % args.time_limit
                         if number == signal.SIGALRM else "the benchmark was stopped")
    # However it ends, the finally below stops nginx, then the link, and the namespaces go with
    # the script's descriptors; should the script itself be killed, nginx and the link end with it.
    signal.signal(signal.SIGALRM, give_up)
    signal.signal(signal.SIGTERM, give_up)
    signal.alarm(args.time_limit)
    work = tempfile.mkdtemp(prefix="fotomanta-latency-bench-")
    namespaces = Namespaces()
    shop = link = None
    try:
        try:
            client, server = namespaces.make(), namespaces.make()
            link = Link(link_tool, client, server, args.tun, args.time_limit + 60)
        except NotAllowed as e:
            print("latency benchmark skipped: %s%s" % (e, "; without root it needs the tun device readable and "
                                                       "writable by the user" if os.environ.get(IN_USER_NAMESPACE)
                                                       else ""))
            return 0
        with namespaces.inside(client):
            configure_side(CLIENT_TAP, CLIENT, SERVER, CLIENT_MAC, SERVER_MAC)
        with namespaces.inside(server):
            configure_side(SERVER_TAP, SERVER, CLIENT, SERVER_MAC, CLIENT_MAC, args.congestion)
            route = subprocess.run(["ip", "route", "show", CLIENT], capture_output=True, text=True).stdout.strip()

        shop = LinkShop(work)
        shapes = [Shape(shop, work, SHAPES.index(s), *s) for s in chosen]
        with open(os.path.join(shop.root, "bulk.bin"), "wb") as f:
            f.truncate(BULK_BYTES)
        with namespaces.inside(server):
            shop.start()
        help_text = subprocess.run([cli, "--help"], capture_output=True, text=True).stdout
        for shape in shapes:
            shape.http11 = "--http1.1" in help_text

        print("A link with latency: %s (client) and %s (server) in network namespaces of their own, joined by "
              "latency_link; %s" % (CLIENT, SERVER, "as root" if os.environ.get(IN_USER_NAMESPACE) is None
                                     else "inside unshare -rn"))
        print("  server's route to the client: %s" % route)
        with namespaces.inside(client):
            link.set_round_trip(0)
            print("  congestion control of a connection at the server: %s" % congestion_in_use(namespaces, server))
            for streams in (1, 4):
                before = link.stats()
                rate = bulk_rate(shop, streams)
                after = link.stats()
                with namespaces.inside(server):
                    loopback_rate = bulk_rate(shop, streams)
                frames = after["b_to_a_frames"] - before["b_to_a_frames"]
                cpu = after["cpu_seconds"] - before["cpu_seconds"]
                seconds = streams * BULK_BYTES / 1e6 / rate
                print("  the link's own throughput at 0 ms, %d http download%s of %d MiB at once: %.0f MB/s "
                      "(on the server's loopback %.0f MB/s); %.0f frames of %.0f KiB on average; the link busy "
                      "%.0f %% of the time (%.2f s of CPU in %.2f s)"
                      % (streams, "" if streams == 1 else "s", BULK_BYTES // MIB, rate, loopback_rate, frames,
                         streams * BULK_BYTES / KIB / max(frames, 1), 100 * cpu / seconds, cpu, seconds))

        results = {}  # (shape label, round trip): {contender: (wall, cpu)}
        peaks = {}
        wire = {}
        for round_trip in round_trips:
            side = server if round_trip is None else client
            label = "loopback" if round_trip is None else "%d ms" % round_trip
            if round_trip is not None:
                link.set_round_trip(round_trip)
            with namespaces.inside(side):
                rtt = measured_round_trip()
            print("\nRound trip %s (a TCP connect takes %.2f ms), median of %d alternating rounds"
                  % (label, rtt, args.rounds))
            before = link_counters(namespaces, server, SERVER_TAP)
            for shape in shapes:
                with namespaces.inside(side):
                    if shape.label not in wire:
                        wire[shape.label] = [(name, shop.wire(command(shape.fresh("wire"))))
                                             for name, _, command in shape.commands(cli)]
                    times = download_bench.measure_times(shape, cli, args.rounds, die_with_parent)
                    if shape.label == MEMORY_SHAPE:
                        peaks[label] = download_bench.peak_kib(shape.fotomanta(cli, shape.fresh("memory")))
                results[(shape.label, label)] = times
                print("\n  %s (%.1f MiB)" % (shape.label, shape.bytes / MIB))
                download_bench.print_times([times], 36, peer="curl --http2 -Z")
            after = link_counters(namespaces, server, SERVER_TAP)
            print("\n  at the server: %d frames dropped, %d segments sent again, %d of them reported back as had "
                  "twice (D-SACK)" % (after[0] - before[0], after[1] - before[1], after[3] - before[3]))
        window = None
        if args.window and round_trips[-1] is not None:
            link.set_round_trip(round_trips[-1])
            window = window_previews(namespaces, client, build_dir, cli, shop, work, args.rounds)
        dropped = [link_counters(namespaces, s, t) for s, t in ((client, CLIENT_TAP), (server, SERVER_TAP))]
        stats = link.stats()

        print("\nHow each contender used the wire (one run each, nginx's log)")
        for shape in shapes:
            for name, (requests, connections, protocols, statuses) in wire[shape.label]:
                print("  %-22s %-36s %4d requests, %2d connections, %s, status %s"
                      % (shape.label, name, requests, connections, " ".join(protocols), " ".join(statuses)))
        print("\nFrames dropped by the taps and their queues: client %d, server %d; TCP segments sent again: "
              "client %d, server %d; tail-loss probes (sent when an acknowledgement is late, lost or not): %d, %d; "
              "reported back as had twice (D-SACK): %d, %d; the link forwarded %.0f + %.0f frames, held at most "
              "%.1f MiB, used %.1f s of CPU"
              % (dropped[0][0], dropped[1][0], dropped[0][1], dropped[1][1], dropped[0][2], dropped[1][2],
                 dropped[0][3], dropped[1][3],
                 stats["a_to_b_frames"], stats["b_to_a_frames"], stats["most_queued_bytes"] / MIB,
                 stats["cpu_seconds"]))
        if peaks:
            print("Peak resident set of fotomanta-cli for %s (/usr/bin/time): %s" % (
                MEMORY_SHAPE, ", ".join("%s %d KiB" % item for item in peaks.items())))

        if window:
            def spread(name):
                median, low, high = window[name]
                return "%.0f ms (%.0f–%.0f)" % (median * 1e3, low * 1e3, high * 1e3)
            print("The gallery window at %d ms, %s, median of %d alternating rounds: open to every preview shown "
                  "%s, %.2f x fotomanta-cli --gallery --all (%.2f–%.2f; goal <= 1.2); Download after them %s; "
                  "fotomanta-cli %s" % (round_trips[-1], SHAPES[0][0], args.rounds, spread("previews_seconds"),
                                        *window["previews_ratio"], spread("download_seconds"), spread("cli_seconds")))
        elif args.window:
            print("The gallery window's previews: not measured (gallery_item_bench or Xvfb missing, or no link)")

        names = [name for name, _, _ in shapes[0].commands(cli)]
        short = {"fotomanta-cli --gallery --all": "fotomanta-cli", "fotomanta-cli --http1.1": "fotomanta --http1.1",
                 "curl -K --http1.1": "curl -K", "curl -Z --parallel-max 6 --http1.1": "curl -Z 6 h1.1",
                 "curl --http2 -Z": "curl h2 -Z"}
        ratios = [("fotomanta-cli --gallery --all", "curl --http2 -Z"), ("fotomanta-cli --gallery --all",
                                                                        "curl -K --http1.1")]
        if shapes[0].http11:
            ratios.append(("fotomanta-cli --http1.1", "curl -Z --parallel-max 6 --http1.1"))
        print("\nWall time, medians of %d rounds (s), and ratios" % args.rounds)
        print("| shape | round trip | " + " | ".join(short[n] for n in names) + " | " +
              " | ".join("%s / %s" % (short[a], short[b]) for a, b in ratios) + " |")
        print("|---|---|" + "---:|" * (len(names) + len(ratios)))
        for shape in shapes:
            for round_trip in round_trips:
                label = "loopback" if round_trip is None else "%d ms" % round_trip
                times = results[(shape.label, label)]
                print("| %s | %s | " % (shape.label, label) + " | ".join("%.3f" % times[n][0] for n in names) +
                      " | " + " | ".join("%.2f" % (times[a][0] / times[b][0]) for a, b in ratios) + " |")
    finally:
        if shop:
            shop.stop()
        if link:
            link.stop()
        namespaces.close()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
