#!/usr/bin/env python3
"""Lists of item pages in the gallery mode: fotomanta-cli --gallery --all -i against curl -K, over https by host name.

A certificate authority and a certificate for shop.fotomanta.test are made for the run with the
openssl command (in the temporary folder; nothing is kept), and nginx serves the pictures with TLS
on 127.0.0.1; both contenders reach the host name with --resolve and trust the authority with
--cacert. The script writes 20 saved item pages in the shop's markup, each naming 5 gallery
pictures (the page's auctionImages and its J_UlThumb thumbnails), 6 option pictures (a dl.tb-prop
list of li[data-value] with a span name and a background:url) and 30 description pictures
(#J_DivItemDesc, data-ks-lazyload), 64 KiB each and each beginning with a JPEG signature, all on
the one host; every page is padded with plain markup to the size of a saved shop page.

- A list: fotomanta-cli --gallery --all -i PAGES --resolve … --cacert CA OUT against curl -K of a
  file with a url and an output line for each of the same 820 addresses (one process, one kept
  connection), in alternating rounds, each after a sync of what the one before wrote; a warm-up
  round checks every file byte for byte. Beside them, --json of the same list (the pages read, no
  picture fetched). Median wall and CPU time (user + system of the child), ratio to curl.
- Handshakes: the requests, connections and full TLS handshakes of one run as nginx logged them,
  also against a listener that ends every connection after 50 requests.
- Memory: peak resident set (/usr/bin/time) of the list of 20 pages, of 200 such pages, and of the
  same 20 pages whose pictures all answer 404 (the run without pictures), and of --json of them.
- Reading: fotomanta-cli --gallery --json of the 782 KB mall page (a saved page that holds its
  description, so nothing is fetched) against the designed fotomanta-cli --list of the same page
  served over plain http from the same nginx; alternating repetitions, median. With the extraction
  benchmark built, its ReadItemPage and default-extraction cases on the page as well.
  Beside it, --json of a rendered 1688 offer page of about 470 KB (made from the real excerpt)
  against --json of a saved Taobao page, per byte.

    bench/list-bench.py BUILD_DIR [--rounds 7] [--runs 1] [--repeats 31] [--quick]
"""
import argparse
import importlib.machinery
import json
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.machinery.SourceFileLoader("gallery_bench", os.path.join(HERE, "gallery-bench.py"))
gallery_bench = types.ModuleType(_loader.name)
gallery_bench.__file__ = _loader.path
_loader.exec_module(gallery_bench)
download_bench = gallery_bench.download_bench
run, free_port = download_bench.run, download_bench.free_port
measure_times, print_times = download_bench.measure_times, download_bench.print_times
KIB, MIB = download_bench.KIB, download_bench.MIB
JPEG_HEAD = gallery_bench.JPEG_HEAD

HOST = "shop.fotomanta.test"
PAGES, LONG_LIST = 20, 200
GALLERY, DESCRIPTION = 5, 30
PICTURE_SIZE = 64 * KIB
GROUP = "颜色分类"
OPTION_NAMES = ["红色", "黄色", "透明", "黑色", "白色", "茶色"]
DETAILS = "详情"
# A saved shop page is 250–780 KB; the generated pages are padded to about the smallest.
PAGE_SIZE = 250 * 1000
FIRST_ITEM = 45383717000
MALL_PAGE = os.path.join(HERE, "..", "tests", "fixtures", "real-pages", "tmall-2020-iphone11-utf8.html")
MALL_DESCRIPTION_HOSTS = ("descnew.taobao.com", "dscnew.taobao.com")


class ListShop(gallery_bench.TlsShop):
    """nginx-light with TLS for HOST and a plain http listener, from bench/list-nginx.conf.in."""

    def __init__(self, work):
        super().__init__(work, HOST, "list-nginx.conf.in", ("port", "short_port", "http_port"))

    def resolve(self, port):
        return "%s:%d:127.0.0.1" % (HOST, port)

    def count(self, command):
        """Runs `command` once; its requests, the connections they came on, the full handshakes
        among those, and the server names the clients sent."""
        lines = self.logged(command)
        connections, full = gallery_bench.connections_and_handshakes(lines)
        names = sorted({line[3] for line in lines})
        return len(lines), connections, full, names


def filler(size, rng):
    """Plain markup of about `size` bytes without any address: the rest of a saved page."""
    words = ["镜片很清楚", "戴着舒服", "物流很快", "包装完好", "和描述一致", "客服很耐心", "颜色好看", "尺寸合适"]
    rows, total, n = [], 0, 0
    while total < size:
        row = ('<li class="tb-rate-item" data-id="%d"><span class="tb-r-name">买家%d</span>'
               '<p class="tb-r-cnt">%s，%s。</p><span class="tb-r-date">2017-05-%02d</span></li>\n'
               % (n, n, rng.choice(words), rng.choice(words), n % 28 + 1))
        rows.append(row)
        total += len(row.encode())
        n += 1
    return '<ul class="tb-rate-list">\n' + "".join(rows) + '</ul>\n'


class Item:
    """One item: its id, title and pictures, and the saved page that names them."""

    def __init__(self, index, sources):
        self.id = str(FIRST_ITEM + index)
        self.title = "AMZ头盔镜片 第%d款 复古风镜" % (index + 1)
        self.folder = "%s %s" % (self.id, self.title)
        # (the picture's file under www, its file in the item's folder, its name for curl)
        self.pictures = [(sources + "/g%d.jpg" % n, "%d.jpg" % n, "%s/g%d.jpg" % (self.id, n))
                         for n in range(1, GALLERY + 1)]
        self.pictures += [(sources + "/o%d.jpg" % n, "%s/%s.jpg" % (GROUP, name), "%s/o%d.jpg" % (self.id, n))
                          for n, name in enumerate(OPTION_NAMES, 1)]
        self.pictures += [(sources + "/d%d.jpg" % n, "%s/%d.jpg" % (DETAILS, n), "%s/d%d.jpg" % (self.id, n))
                          for n in range(1, DESCRIPTION + 1)]

    def page(self, base, folder, padding):
        """The saved page, naming its pictures as //HOST:PORT/FOLDER/…, in the shop's markup."""
        at = lambda name: "%s/%s/%s" % (base, folder, name)
        gallery = ",".join('"%s"' % at("g%d.jpg" % n) for n in range(1, GALLERY + 1))
        desc = ("%s/desc/%s.desc%%7Cvar%%5Edesc%%3Bsign%%5Ee4872e325efb714501d3ad0ef9b2d42c%%3Blang%%5Egbk"
                "%%3Bt%%5E1495512189" % (base, self.id))
        parts = ['<html class="ks-webkit537 ks-webkit ks-chrome57 ks-chrome"><head>'
                 '<meta charset="utf-8">\n<title>%s-淘宝网</title>\n<script>\n    var g_config = {\n'
                 "        itemId           : '%s',\n        shopId           : '117245981',\n"
                 "        descUrl          : location.protocol==='http:' ? '%s' : '%s',\n"
                 "        lazyload         : '#J_DivItemDesc',\n        idata            : {\n"
                 "            item: {\n                title            : '%s',\n"
                 "                auctionImages    : [%s]\n            }\n        }\n    };\n</script>\n"
                 '</head><body>\n' % (self.title, self.id, desc, desc, self.title, gallery)]
        parts.append('<ul id="J_UlThumb" class="tb-thumb tb-clearfix">\n')
        for n in range(1, GALLERY + 1):
            thumb = at("g%d.jpg" % n) + "_50x50.jpg"
            parts.append('<li data-index="%d"><div class="tb-pic tb-s50"><a href="#"><img data-src="%s" src="%s">'
                         '</a></div></li>\n' % (n - 1, thumb, thumb + "_.webp"))
        parts.append('</ul>\n<dl class="J_Prop tb-prop tb-clear  J_Prop_Color ">\n'
                     '<dt class="tb-property-type">%s</dt>\n<dd><ul data-property="%s" '
                     'class="J_TSaleProp tb-img tb-clearfix">\n' % (GROUP, GROUP))
        for n, name in enumerate(OPTION_NAMES, 1):
            parts.append('<li data-value="1627207:%d"><a href="javascript:;" style="background:url(%s) center '
                         'no-repeat;"><span>%s</span></a><i>已选中</i></li>\n'
                         % (28320 + n, at("o%d.jpg" % n) + "_30x30.jpg", name))
        parts.append('</ul></dd></dl>\n')
        parts.append(padding)
        parts.append('<div id="J_DivItemDesc" class="content">\n<p><img src="%s?p=superboss_start_top_1"></p>\n'
                     % at("marker.png"))
        for n in range(1, DESCRIPTION + 1):
            parts.append('<p><img border="0" src="%s/s.gif" class="" data-ks-lazyload="https:%s"></p>\n'
                         % (base, at("d%d.jpg" % n)))
        parts.append('<p><a href="%s/item.htm?id=44784605981" target="_blank"><img alt="商品图片" '
                     'data-ks-lazyload="https:%s" src="%s/s.gif"></a></p>\n</div>\n</body></html>\n'
                     % (base, at("other.jpg"), base))
        return "".join(parts).encode()


class PageList:
    """A list of saved pages for fotomanta-cli -i and the same picture addresses for curl -K."""

    def __init__(self, shop, work, name, items, port, folders):
        self.shop, self.items, self.port = shop, items, port
        self.out = os.path.join(work, "out", name)
        base = "//%s:%d" % (HOST, port)
        rng = random.Random(name)
        pages = os.path.join(work, "pages", name)
        os.makedirs(pages)
        self.page_files = []
        for item, folder in zip(items, folders):
            path = os.path.join(pages, "%s.htm" % item.id)
            with open(path, "wb") as f:
                f.write(item.page(base, folder, filler(PAGE_SIZE, rng)))
            self.page_files.append(path)
        self.pages_file = os.path.join(work, name + ".txt")
        with open(self.pages_file, "w") as f:
            f.write("# %s: %d saved item pages\n" % (name, len(items)))
            f.write("".join(p + "\n" for p in self.page_files))
        self.addresses = []
        for item, folder in zip(items, folders):
            for source, _, curl_name in item.pictures:
                self.addresses.append(("https:%s/%s/%s" % (base, folder, os.path.basename(source)), curl_name))
        self.curl_config = os.path.join(work, name + ".curlrc")
        with open(self.curl_config, "w") as f:
            for url, curl_name in self.addresses:
                f.write('url = "%s"\noutput = "%s"\n' % (url, os.path.join(self.out, "curl", curl_name)))

    def fresh(self, name):
        path = os.path.join(self.out, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def gallery(self, cli, folder, *flags):
        return [cli, "--gallery", "--all", "-q"] + list(flags) + [
            "-i", self.pages_file, "--resolve", self.shop.resolve(self.port), "--cacert", self.shop.ca, folder]

    def json(self, cli):
        return [cli, "--gallery", "--json", "-i", self.pages_file, "--resolve",
                self.shop.resolve(self.port), "--cacert", self.shop.ca]

    def curl(self):
        return ["curl", "-sf", "--create-dirs", "--resolve", self.shop.resolve(self.port), "--cacert",
                self.shop.ca, "-K", self.curl_config]

    def contenders(self, cli):
        def fotomanta():
            return self.gallery(cli, self.fresh("fotomanta")), None

        def curl():
            self.fresh("curl")
            return self.curl(), None

        def json_only():
            return self.json(cli), None

        return [("fotomanta-cli --gallery --all -i", fotomanta), ("curl", curl),
                ("fotomanta-cli --gallery --json -i", json_only)]

    def check(self):
        """Every picture saved by both, byte for byte, where each belongs, and nothing else."""
        runs = os.listdir(os.path.join(self.out, "fotomanta"))
        if len(runs) != 1:
            raise SystemExit("fotomanta-cli made %d run folders" % len(runs))
        top = os.path.join(self.out, "fotomanta", runs[0])
        expected = set()
        for item in self.items:
            for source, saved, curl_name in item.pictures:
                with open(os.path.join(self.shop.root, source), "rb") as f:
                    data = f.read()
                for who, path in (("fotomanta-cli", os.path.join(top, item.folder, saved)),
                                  ("curl", os.path.join(self.out, "curl", curl_name))):
                    try:
                        with open(path, "rb") as f:
                            same = f.read() == data
                    except OSError:
                        raise SystemExit("%s did not save %s" % (who, path))
                    if not same:
                        raise SystemExit("%s: %s differs from the served picture" % (who, path))
                expected.add(os.path.join(top, item.folder, saved))
        found = {os.path.join(d, n) for d, _, names in os.walk(top) for n in names}
        if found != expected:
            raise SystemExit("fotomanta-cli saved %d files more than the pictures, e.g. %s"
                             % (len(found - expected), sorted(found - expected)[:3]))


class MallPage:
    """--json of the saved mall page against the designed --list of it over plain http."""

    def __init__(self, shop, work):
        folder = os.path.join(shop.root, "mall")
        os.makedirs(folder)
        shutil.copyfile(MALL_PAGE, os.path.join(folder, "item.htm"))
        self.page = os.path.abspath(MALL_PAGE)
        self.size = os.path.getsize(self.page)
        self.url = "http://127.0.0.1:%d/mall/item.htm?id=605258110430" % shop.http_port
        # The page holds its description, so nothing is fetched; should the run ever fetch the
        # description address the page names, it would reach 127.0.0.1:443 and fail, never the shop.
        self.guard = sum((["--resolve", "%s:443:127.0.0.1" % h] for h in MALL_DESCRIPTION_HOSTS), [])

    def json(self, cli):
        return [cli, "--gallery", "--json"] + self.guard + [self.page]

    def contenders(self, cli):
        return [("fotomanta-cli --gallery --json", lambda: (self.json(cli), None)),
                ("--list", lambda: ([cli, "--list", self.url], None))]

    def check(self):
        pass


OFFER_EXCERPT = os.path.join(HERE, "..", "tests", "fixtures", "real-pages", "1688-2025-yoga-socks-excerpt.html")
SHOP_PAGE = os.path.join(HERE, "..", "tests", "fixtures", "real-pages", "taobao-2017-amz-goggles.html")


def rendered_offer_page(path):
    """A 1688 offer page of about 470 KB as the browser saves the rendered page, as extract_bench's
    1688-rendered-470k: the real excerpt's window.context data, its attribute list repeated to the
    size of a whole offer's, then the rendered gallery and markup. Its description address is left
    empty, so that --json fetches nothing."""
    with open(OFFER_EXCERPT, encoding="utf-8") as f:
        text = f.read()
    text = text.replace('"detailUrl":"https://itemcdn.tmall.com/1688offer/icoss3467382834d6c537f06e19a9e2"',
                        '"detailUrl":""')
    key = '"featureAttributes":['
    start = text.index(key) + len(key)
    attribute = text[start:text.index("},{", start) + 1] + ","
    text = text[:start] + attribute * (160 * 1024 // len(attribute) + 1) + text[start:]
    body = "".join('<img class="od-gallery-img" src="https://cbu01.alicdn.com/img/ibank/O1CN01_%d'
                   '!!2219010046420-0-cib.jpg_b.jpg">' % n for n in range(13))
    line = ('<div class="od-pc-attribute"><span class="field-name">面料名称</span>'
            '<span class="field-value">涤棉</span></div>\n')
    body += line * max(0, (470 * 1024 - len(text) - len(body)) // len(line) + 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + body)


class ShopsReading:
    """--json of a rendered 1688 offer page against --json of a Taobao page, each holding what it
    names, so that nothing is fetched."""

    def __init__(self, work):
        self.offer = os.path.join(work, "1688-rendered.html")
        rendered_offer_page(self.offer)
        self.pages = [("1688 rendered offer page", self.offer), ("Taobao item page", os.path.abspath(SHOP_PAGE))]

    def contenders(self, cli):
        return [(name, lambda page=page: ([cli, "--gallery", "--json", page], None)) for name, page in self.pages]

    def check(self):
        pass


def peak(command, expect_ok=True):
    """Peak resident set of one run, in KiB, and its exit status."""
    out = subprocess.run(["/usr/bin/time", "-f", "%x %M"] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    status, kib = out.stderr.strip().splitlines()[-1].split()
    if expect_ok and status != "0":
        raise SystemExit("failed (%s): %s\n%s" % (status, " ".join(command[:6]), out.stderr[-2000:]))
    return int(kib), int(status)


def span(values, fmt="%d"):
    return fmt % values[0] if min(values) == max(values) else (fmt + "–" + fmt) % (min(values), max(values))


def extraction_figures(build_dir):
    """ReadItemPage and the default extraction on the mall page from extract_bench, when built."""
    bench = os.path.join(build_dir, "bench", "extract_bench")
    if not os.access(bench, os.X_OK):
        return None
    page = os.path.basename(MALL_PAGE)
    names = subprocess.run([bench, "--benchmark_list_tests"], capture_output=True, text=True).stdout.split()
    wanted = [n for n in ("ReadItemPage/" + page, "Extract/" + page) if n in names]
    if len(wanted) < 2:
        return None
    out = subprocess.run([bench, "--benchmark_filter=^(%s)$" % "|".join(wanted), "--benchmark_format=json",
                          "--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True).stdout
    medians = {b["run_name"]: b["real_time"] for b in json.loads(out)["benchmarks"]
               if b.get("aggregate_name") == "median"}
    unit = {b["run_name"]: b["time_unit"] for b in json.loads(out)["benchmarks"]}
    return [(name, medians[name], unit[name]) for name in wanted]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--runs", type=int, default=1, help="repeat the timed rounds this often")
    parser.add_argument("--repeats", type=int, default=31, help="alternating repetitions of the reading")
    parser.add_argument("--memory-runs", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="3 rounds, 11 repetitions, one memory run")
    parser.add_argument("--time-limit", type=int, default=1800, help="seconds before the benchmark gives up")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.runs, args.repeats, args.memory_runs = 3, 1, 11, 1
    build_dir = os.path.abspath(args.build_dir)
    cli = os.path.join(build_dir, "bin", "fotomanta-cli")
    for tool in ("curl", "openssl", "/usr/bin/time", "/usr/sbin/nginx"):
        if shutil.which(tool) is None:
            raise SystemExit("needs %s (./build.sh installs it)" % tool)

    def give_up(*_):
        raise SystemExit("the benchmark took longer than %d s and stopped" % args.time_limit)
    # However a run hangs, the benchmark ends: nginx stops with it, and a client still waiting
    # for nginx then sees its connection end.
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(args.time_limit)
    work = tempfile.mkdtemp(prefix="fotomanta-list-bench-")
    shop = ListShop(work)
    try:
        rng = random.Random(21)
        for i in range(PAGES):
            folder = os.path.join(shop.root, "pic", "%02d" % i)
            os.makedirs(folder)
            for name in (["g%d" % n for n in range(1, GALLERY + 1)] + ["o%d" % n for n in range(1, 7)] +
                         ["d%d" % n for n in range(1, DESCRIPTION + 1)]):
                with open(os.path.join(folder, name + ".jpg"), "wb") as f:
                    f.write(JPEG_HEAD + rng.randbytes(PICTURE_SIZE - len(JPEG_HEAD)))
        # The long list's items each have a folder of their own on the server, a link to one of
        # the 20 picture folders: distinct addresses, the same bytes.
        os.makedirs(os.path.join(shop.root, "long"))
        for j in range(LONG_LIST):
            os.symlink(os.path.join("..", "pic", "%02d" % (j % PAGES)), os.path.join(shop.root, "long", "%03d" % j))
        items = [Item(i, "pic/%02d" % i) for i in range(PAGES)]
        short_folders = ["pic/%02d" % i for i in range(PAGES)]
        kept = PageList(shop, work, "list", items, shop.port, short_folders)
        short = PageList(shop, work, "short", items, shop.short_port, short_folders)
        gone = PageList(shop, work, "gone", items, shop.port, ["gone/%02d" % i for i in range(PAGES)])
        long_items = [Item(j, "pic/%02d" % (j % PAGES)) for j in range(LONG_LIST)]
        long = PageList(shop, work, "long", long_items, shop.port, ["long/%03d" % j for j in range(LONG_LIST)])
        mall = MallPage(shop, work)
        shop.start()

        page_kib = statistics.mean(os.path.getsize(p) for p in kept.page_files) / 1000
        print("A list over https by host name: %d saved pages (about %.0f KB each), %d addresses of %d KiB, "
              "median of %d alternating rounds (ratio to curl -K)"
              % (PAGES, page_kib, len(kept.addresses), PICTURE_SIZE // KIB, args.rounds))
        runs = [measure_times(kept, cli, args.rounds) for _ in range(args.runs)]
        print_times(runs, 34)
        if args.runs > 1:
            download_bench.print_run_ratios(runs, "fotomanta-cli --gallery --all -i")

        print("\nRequests, connections and full TLS handshakes of one run, counted by nginx")
        for label, page_list in (("kept connection", kept), ("connections end after 50 requests", short)):
            for who, command in (("fotomanta-cli", page_list.gallery(cli, page_list.fresh("tls"))),
                                 ("curl -K", page_list.curl())):
                if who == "curl -K":
                    page_list.fresh("curl")
                requests, connections, full, names = shop.count(command)
                print("  %-14s %-34s %4d requests, %3d connections, %d full handshake%s (SNI %s)" % (
                    who, label, requests, connections, full, "" if full == 1 else "s", ", ".join(names)))

        print("\nPeak resident set (/usr/bin/time, %d separate run%s each)" % (
            args.memory_runs, "" if args.memory_runs == 1 else "s"))
        peaks = {}
        for label, page_list, command, ok in (
                ("%d pages" % PAGES, kept, lambda: kept.gallery(cli, kept.fresh("memory")), True),
                ("%d pages" % LONG_LIST, long, lambda: long.gallery(cli, long.fresh("memory")), True),
                ("%d pages, every picture 404" % PAGES, gone, lambda: gone.gallery(cli, gone.fresh("memory")),
                 False),
                ("%d pages, --json" % PAGES, kept, lambda: kept.json(cli), True)):
            values = []
            for _ in range(args.memory_runs):
                kib, status = peak(command(), ok)
                values.append(kib)
            shutil.rmtree(os.path.join(page_list.out, "memory"), ignore_errors=True)
            peaks[label] = values
            print("  %-34s %17s KiB%s" % (label, span(values), "" if ok else " (exit %d)" % status))
        def compare(label, upper, lower, goal):
            """The difference of the medians, and the most it came to (the highest peak of one
            against the lowest of the other)."""
            print("  %-52s %+6d KiB median, %+6d KiB at most%s" % (
                label, statistics.median(upper) - statistics.median(lower), max(upper) - min(lower), goal))
        compare("%d pages above %d pages" % (LONG_LIST, PAGES), peaks["%d pages" % LONG_LIST],
                peaks["%d pages" % PAGES], " (goal: within 1,024 KiB)")
        compare("%d pages above the same pages, every picture 404" % PAGES, peaks["%d pages" % PAGES],
                peaks["%d pages, every picture 404" % PAGES],
                " (goal: the largest picture, %d KiB, + 2,048 KiB)" % (PICTURE_SIZE // KIB))
        compare("%d pages above --json of them" % PAGES, peaks["%d pages" % PAGES], peaks["%d pages, --json" % PAGES], "")

        print("\nReading the %s-byte mall page (%s), median of %d alternating repetitions"
              % (format(mall.size, ","), os.path.basename(MALL_PAGE), args.repeats))
        out = subprocess.run(mall.json(cli), capture_output=True, text=True)
        if out.returncode != 0:
            raise SystemExit("--json of the mall page failed (%d): %s" % (out.returncode, out.stderr.strip()))
        value = json.loads(out.stdout)
        print("  --json: %d gallery, %d options, %d description pictures" % (
            len(value.get("gallery", [])), len(value.get("options", [])), len(value.get("description", []))))
        reading = [measure_times(mall, cli, args.repeats) for _ in range(args.runs)]
        print_times(reading, 34, peer="--list")
        figures = extraction_figures(build_dir)
        if figures:
            print("  extract_bench, median of 9: " + "; ".join("%s %.0f %s" % f for f in figures) +
                  "; ratio %.2f" % (figures[0][1] / figures[1][1]))
        else:
            print("  extract_bench has no ReadItemPage case on the page")

        shops = ShopsReading(work)
        print("\nReading a shop's page, --json, median of %d alternating repetitions, per byte" % args.repeats)
        times = measure_times(shops, cli, args.repeats)
        for name, page in shops.pages:
            size = os.path.getsize(page)
            wall, cpu = times[name]
            print("  %-26s %9s bytes  wall %6.1f ms, %5.1f ns/byte  CPU %6.1f ms, %5.1f ns/byte" % (
                name, format(size, ","), wall * 1e3, wall * 1e9 / size, cpu * 1e3, cpu * 1e9 / size))
    finally:
        shop.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
