#!/usr/bin/env python3
"""The extension in a real headless Chromium: a real click on the toolbar button of a page served
on 127.0.0.1, the page messages that reach the host, and the host's answers told on the button.

Usage: test_extension.py [unittest arguments]"""

import json
import os
import re
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from chromium import CHROMIUM, Chromium  # noqa: E402
from harness import (DONE, EXTENSION, FINAL_BADGES, HERE, RESOLVER_RULES, FakeHost, PageServer, RealHost,  # noqa: E402
                     words)

# The built fotomanta-host, where the build has one: the cases of RealHostTest run against it.
REAL_HOST = os.environ.get("FOTOMANTA_HOST")


class BrowserCase(unittest.TestCase):
    """Each case: its own pages, its own Chromium with its own profile and HOME, the extension loaded."""

    extension = EXTENSION
    chromium_args = ()

    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="fotomanta-case-")
        self.addCleanup(folder.cleanup)
        self.root = Path(folder.name)
        self.pages_folder = self.root / "pages"
        self.pages_folder.mkdir()
        for page in (HERE / "pages").iterdir():
            (self.pages_folder / page.name).write_bytes(page.read_bytes())
        self.server = PageServer(self.pages_folder)
        self.addCleanup(self.server.close)
        self.browser = Chromium(RESOLVER_RULES, extra_args=self.chromium_args)
        self.addCleanup(self.browser.remove)
        self.addCleanup(self.nothing_left_this_machine)
        self.addCleanup(self.browser.close)
        self.extension_id, self.worker = self.browser.load_extension(self.extension)

    def nothing_left_this_machine(self):
        """Chromium connected to 127.0.0.1 alone and asked DNS for no name."""
        addresses, queries = self.browser.connections()
        self.assertEqual({address for address in addresses if not address.startswith("127.0.0.1:")}, set())
        self.assertEqual(queries, set())

    def fake_host(self, answers):
        return FakeHost(self.root, self.browser.profile, answers)

    def click(self, url):
        """Opens `url`, clicks the toolbar button on its tab, and gives the tab's target, session and id."""
        target, session = self.browser.open_page(url)
        self.browser.send("Extensions.triggerAction", {"id": self.extension_id, "targetId": target})
        # The click grants activeTab, which lets the worker see the tab's address.
        tab_id = self.browser.wait_for("the clicked tab", lambda: self.worker_value(
            f"(await chrome.tabs.query({{}})).find((tab) => tab.url === {json.dumps(url)})?.id"))
        return target, session, tab_id

    def worker_value(self, expression):
        return self.browser.evaluate(self.worker, f"(async () => {expression})()")

    def button(self, tab_id):
        """The badge and the tooltip of the button on tab `tab_id`."""
        return tuple(self.worker_value(
            f"[await chrome.action.getBadgeText({{tabId: {tab_id}}}), await chrome.action.getTitle({{tabId: {tab_id}}})]"))

    def final_button(self, tab_id):
        """The button of tab `tab_id` once its page is finished."""
        return self.browser.wait_for("the button's last state", lambda: (
            lambda shown: shown if shown[0] in FINAL_BADGES or shown[0].isdigit() else None)(self.button(tab_id)))

    def rendered(self, session):
        """The page as the tab renders it now: its doctype and its document's markup."""
        return self.browser.evaluate(session, "new XMLSerializer().serializeToString(document.doctype) + '\\n'"
                                              " + document.documentElement.outerHTML")


class PageMessageTest(BrowserCase):
    def test_the_rendered_page_arrives_whole_and_the_button_says_where_it_was_saved(self):
        host = self.fake_host(DONE)
        url = self.server.url("item.taobao.com", "rendered.html")
        _, session, tab = self.click(url)
        self.assertEqual(self.final_button(tab), ("OK", words("stateDone", 41, "/home/seller/主图12-00-00")))
        [page] = host.pages()
        source = (self.pages_folder / "rendered.html").read_text(encoding="utf-8")
        drawn = '/O1CN01a.jpg_90x90q30.jpg_.webp"></li>'
        self.assertNotIn(drawn, source)
        self.assertIn(drawn, page["html"])
        self.assertEqual(page["html"], self.rendered(session))
        self.assertEqual((page["type"], page["version"], page["url"], page["title"], page["saveAtOnce"]),
                         ("page", 1, url, "连衣裙 夏季新款-淘宝网", True))
        self.assertTrue(0 < len(page["id"]) <= 64)
        self.assertEqual([arguments[0] for arguments in host.arguments()], [f"chrome-extension://{self.extension_id}/"])

    def test_a_page_over_one_mebibyte_arrives_whole(self):
        filler = "<p>" + "详情" * 200 + "</p>\n"
        big = "<!DOCTYPE html>\n<html><head><title>大</title></head><body>" + filler * 1200 + "</body></html>"
        (self.pages_folder / "big.html").write_text(big, encoding="utf-8")
        host = self.fake_host(DONE)
        _, session, tab = self.click(self.server.url("item.taobao.com", "big.html"))
        self.assertEqual(self.final_button(tab)[0], "OK")
        [message] = host.messages()
        self.assertGreater(len(message), 1024 * 1024)
        self.assertEqual(json.loads(message)["html"], self.rendered(session))

    def test_save_at_once_turned_off_leaves_the_page_waiting_in_the_window(self):
        host = self.fake_host([{"type": "accepted", "version": 1}, {"type": "waiting", "version": 1, "count": 41}])
        self.worker_value("await chrome.storage.local.set({saveAtOnce: false})")
        _, _, tab = self.click(self.server.url("item.taobao.com", "rendered.html"))
        self.assertEqual(self.final_button(tab), ("41", words("stateWaiting", 41)))
        self.assertIs(host.pages()[0]["saveAtOnce"], False)

    def test_two_tabs_give_two_pages(self):
        host = self.fake_host(DONE)
        urls = [self.server.url("item.taobao.com", "rendered.html"), self.server.url("detail.tmall.com", "plain.html")]
        tabs = [self.click(url)[2] for url in urls]
        for tab in tabs:
            self.assertEqual(self.final_button(tab), ("OK", words("stateDone", 41, "/home/seller/主图12-00-00")))
        pages = host.pages()
        # Each click has its own port and host, which may start in either order.
        self.assertEqual(sorted(page["url"] for page in pages), sorted(urls))
        self.assertNotEqual(pages[0]["id"], pages[1]["id"])


def with_shop_sites_granted(case):
    """`case` with a copy of the extension that holds the shop's sites from the start: the prompt
    that asks for them cannot be answered in a headless browser."""

    def setUpClass(cls):
        folder = tempfile.TemporaryDirectory(prefix="fotomanta-granted-")
        cls.addClassCleanup(folder.cleanup)
        cls.extension = Path(folder.name) / "browser"
        shutil.copytree(EXTENSION, cls.extension)
        manifest = json.loads((cls.extension / "manifest.json").read_text(encoding="utf-8"))
        manifest["host_permissions"] = manifest.pop("optional_host_permissions")
        (cls.extension / "manifest.json").write_text(json.dumps(manifest), encoding="utf-8")

    case.setUpClass = classmethod(setUpClass)
    return case


def send_item_tabs(case, urls):
    """Opens `urls` in tabs of one window and sends its item tabs as the menu entry does; gives
    each address's tab id."""
    for url in urls:
        case.browser.open_page(url)
    tabs = case.worker_value("(await chrome.tabs.query({})).map((tab) => [tab.url, tab.id, tab.windowId])")
    ids = {url: (tab, window) for url, tab, window in tabs}
    case.worker_value(f"await SendItemTabs({ids[urls[0]][1]}, {ids[urls[0]][0]})")
    return {url: ids[url][0] for url in urls}


@with_shop_sites_granted
class EveryItemTabTest(BrowserCase):
    """The menu's "Send every item tab of this window"."""

    def test_each_item_tab_goes_as_its_own_page_and_other_tabs_stay(self):
        host = self.fake_host(DONE)
        (self.pages_folder / "item.htm").write_bytes((self.pages_folder / "plain.html").read_bytes())
        items = [self.server.url("item.taobao.com", "item.htm?id=1"), self.server.url("detail.tmall.com", "item.htm?id=2")]
        other = self.server.url("item.taobao.com", "plain.html")
        tabs = send_item_tabs(self, [other] + items)
        for url in items:
            self.assertEqual(self.final_button(tabs[url])[0], "OK", url)
        self.assertEqual(self.button(tabs[other])[0], "")
        pages = host.pages()
        self.assertEqual([page["url"] for page in pages], items)
        self.assertEqual(len({page["id"] for page in pages}), 2)
        self.assertEqual(len(host.arguments()), 1, "both pages go over one port")

    def test_a_window_without_item_tabs_is_told_so(self):
        host = self.fake_host(DONE)
        self.browser.open_page(self.server.url("item.taobao.com", "plain.html"))
        [[tab, window]] = self.worker_value("(await chrome.tabs.query({url: '*://*/plain.html'})).map((t) => [t.id, t.windowId])")
        self.worker_value(f"await SendItemTabs({window}, {tab})")
        self.assertEqual(self.button(tab), ("✕", words("noItemTabs")))
        self.assertEqual(host.messages(), [])


class AnswerShownTest(BrowserCase):
    def test_the_badge_counts_while_the_item_runs(self):
        # Chromium shows about four characters: a count that does not fit is given as the share done.
        cases = [(3, 9, "3/9"), (12, 41, "29%"), (0, 1000, "0%")]
        for number, (done, count, badge) in enumerate(cases):
            with self.subTest(f"{done}/{count}"):
                release = self.root / f"release-{number}"
                host = self.fake_host([{"type": "accepted", "version": 1},
                                       {"type": "progress", "version": 1, "done": done, "count": count},
                                       {"pause": str(release)},
                                       {"type": "done", "version": 1, "saved": count - 1, "failed": 1,
                                        "folder": "/tmp/主图"}])
                _, _, tab = self.click(self.server.url("item.taobao.com", f"rendered.html?{number}"))
                self.assertEqual(self.browser.wait_for("the count", lambda: (
                    lambda shown: shown if shown[0] == badge else None)(self.button(tab))),
                    (badge, words("stateProgress", done, count)))
                release.touch()
                self.assertEqual(self.final_button(tab), ("!", words("stateDoneWithFailures", count - 1, "/tmp/主图", 1)))
                self.assertEqual(len(host.pages()), number + 1)

    def test_each_failure_is_told_in_words(self):
        sign_in = "This is the shop's sign-in page, not an item page."
        no_item = "This page shows no item: no gallery, options or description were found."
        cases = [
            ("sign-in page", [{"type": "error", "version": 1, "message": sign_in}], ("✕", sign_in)),
            ("no item page", [{"type": "accepted", "version": 1}, {"type": "error", "version": 1, "message": no_item}],
             ("✕", no_item)),
            ("cancelled", [{"type": "accepted", "version": 1}, {"type": "progress", "version": 1, "done": 3, "count": 41},
                           {"type": "cancelled", "version": 1}], ("✕", words("stateCancelled"))),
            ("host ends early", [{"type": "accepted", "version": 1}, {"exit": 0}],
             ("✕", words("hostStopped", "Native host has exited."))),
        ]
        for number, (name, answers, shown) in enumerate(cases):
            with self.subTest(name):
                self.fake_host(answers)
                _, _, tab = self.click(self.server.url("item.taobao.com", f"plain.html?{number}"))
                self.assertEqual(self.final_button(tab), shown)

    def test_a_missing_host_says_what_to_do(self):
        _, _, tab = self.click(self.server.url("item.taobao.com", "plain.html"))
        badge, title = self.final_button(tab)
        self.assertEqual(badge, "✕")
        self.assertEqual(title, words("hostMissing"))
        self.assertIn("fotomanta-gallery --install-browser-hosts", title)



def serve_pictures(pages_folder):
    """The two pictures of item.htm, put where the page server serves them, by name; each begins
    as its kind does, so that the window knows it by its bytes."""
    pictures = {"1.jpg": b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + os.urandom(3000),
                "2.png": b"\x89PNG\r\n\x1a\n" + os.urandom(2000)}
    (pages_folder / "pictures").mkdir()
    for name, data in pictures.items():
        (pages_folder / "pictures" / name).write_bytes(data)
    return pictures


@unittest.skipUnless(REAL_HOST, "no fotomanta-host is built")
class RealHostTest(BrowserCase):
    """The real fotomanta-host and the gallery window it starts, offscreen, for this case alone."""

    def setUp(self):
        super().setUp()
        self.host = RealHost(REAL_HOST, self.browser)
        self.addCleanup(self.host.stop)
        self.pictures = serve_pictures(self.pages_folder)

    def test_no_window_runs_so_one_is_started_and_saves_the_rendered_item(self):
        self.assertIsNone(self.host.listener())
        _, _, tab = self.click(self.server.url("item.taobao.com", "item.htm?id=42"))
        badge, title = self.final_button(tab)
        self.assertEqual(badge, "OK", title)
        [window] = self.host.windows()
        self.assertEqual(self.host.listener(), window)
        folder = Path(title.rsplit(" in ", 1)[1])
        self.assertEqual(title, words("stateDone", 2, folder))
        self.assertEqual(folder.parent, self.browser.home)
        self.assertEqual({name: (folder / name).read_bytes() for name in self.pictures}, self.pictures)

    def test_two_clicks_close_together_find_one_window(self):
        (self.pages_folder / "second.htm").write_bytes((self.pages_folder / "item.htm").read_bytes())
        tabs = [self.click(self.server.url(host, path))[2]
                for host, path in [("item.taobao.com", "item.htm?id=1"), ("detail.tmall.com", "second.htm?id=2")]]
        titles = [self.final_button(tab) for tab in tabs]
        self.assertEqual([badge for badge, _ in titles], ["OK", "OK"], titles)
        self.assertEqual(len(self.host.windows()), 1, "the second host must not start a window of its own")
        self.assertNotEqual(titles[0][1], titles[1][1], "each page is saved in a folder of its own")

    def test_save_at_once_turned_off_leaves_the_item_waiting_with_its_previews(self):
        self.worker_value("await chrome.storage.local.set({saveAtOnce: false})")
        _, _, tab = self.click(self.server.url("item.taobao.com", "item.htm?id=42"))
        self.assertEqual(self.final_button(tab), ("2", words("stateWaiting", 2)))
        self.assertEqual(len(self.host.windows()), 1)
        self.assertEqual(list(self.browser.home.glob("*/1.jpg")), [], "nothing is saved before Download")

    def test_the_window_tells_a_sign_in_page_and_a_page_without_an_item_in_words(self):
        cases = [("sign-in.html", "sign-in page"), ("plain.html", "no item")]
        for page, told in cases:
            with self.subTest(page):
                _, _, tab = self.click(self.server.url("item.taobao.com", page))
                badge, title = self.final_button(tab)
                self.assertEqual(badge, "✕", title)
                self.assertIn(told, title)


@unittest.skipUnless(REAL_HOST, "no fotomanta-host is built")
@with_shop_sites_granted
class RealHostItemTabsTest(BrowserCase):
    def test_every_item_tab_is_a_row_of_one_window_and_saved_in_a_folder_of_its_own(self):
        host = RealHost(REAL_HOST, self.browser)
        self.addCleanup(host.stop)
        self.pictures = serve_pictures(self.pages_folder)
        items = [self.server.url("item.taobao.com", "item.htm?id=1"), self.server.url("detail.tmall.com", "item.htm?id=2")]
        tabs = send_item_tabs(self, items)
        titles = [self.final_button(tabs[url]) for url in items]
        self.assertEqual([badge for badge, _ in titles], ["OK", "OK"], titles)
        self.assertEqual(len(host.windows()), 1)
        folders = {Path(title.rsplit(" in ", 1)[1]) for _, title in titles}
        self.assertEqual(len(folders), 2)
        for folder in folders:
            self.assertEqual({name: (folder / name).read_bytes() for name in self.pictures}, self.pictures)


class OptionsPageTest(BrowserCase):
    def open_options(self):
        _, session = self.browser.open_page(f"chrome-extension://{self.extension_id}/options.html")
        return session

    def shown(self, session, expression):
        return self.browser.evaluate(session, expression)

    def test_a_missing_host_is_told_with_what_to_do(self):
        session = self.open_options()
        self.browser.wait_for("the check's answer", lambda: self.shown(
            session, "document.getElementById('connection').textContent") == words("hostMissing"))
        self.assertIs(self.shown(session, "document.getElementById('setup').hidden"), False)
        self.assertIn("fotomanta-gallery --install-browser-hosts",
                      self.shown(session, "document.getElementById('setup').textContent"))

    def test_the_hosts_hello_is_shown_and_save_at_once_is_kept(self):
        host = self.fake_host([])
        session = self.open_options()
        self.browser.wait_for("the check's answer", lambda: self.shown(
            session, "document.getElementById('connection').textContent") == words("hostAnswers", "fake"))
        self.assertIs(self.shown(session, "document.getElementById('setup').hidden"), True)
        self.assertEqual([json.loads(m) for m in host.messages()], [{"type": "hello", "version": 1}])
        self.assertIs(self.shown(session, "document.getElementById('saveAtOnce').checked"), True)
        self.shown(session, "document.getElementById('saveAtOnce').click()")
        self.browser.wait_for("the option stored", lambda: self.worker_value(
            "(await chrome.storage.local.get('saveAtOnce')).saveAtOnce") is False)


class ChineseTest(BrowserCase):
    chromium_args = ("--lang=zh-CN",)

    def test_the_button_speaks_chinese_in_a_chinese_browser(self):
        chinese = json.loads((EXTENSION / "_locales" / "zh_CN" / "messages.json").read_text(encoding="utf-8"))
        self.assertEqual(self.worker_value("chrome.i18n.getMessage('actionTitle')"), chinese["actionTitle"]["message"])
        _, _, tab = self.click(self.server.url("item.taobao.com", "plain.html"))
        self.assertEqual(self.final_button(tab), ("✕", chinese["hostMissing"]["message"]))


class LocaleTest(unittest.TestCase):
    """Both locales hold the same messages with the same placeholders, and every message the
    extension asks for is there."""

    def test_the_locales_match_and_hold_every_message_asked_for(self):
        locales = {folder.name: json.loads((folder / "messages.json").read_text(encoding="utf-8"))
                   for folder in (EXTENSION / "_locales").iterdir()}
        self.assertEqual(sorted(locales), ["en", "zh_CN"])
        english = locales["en"]
        for name, messages in locales.items():
            with self.subTest(name):
                self.assertEqual(sorted(messages), sorted(english))
                for key, entry in messages.items():
                    self.assertEqual(sorted(entry.get("placeholders", {})), sorted(english[key].get("placeholders", {})), key)
                    for placeholder in entry.get("placeholders", {}):
                        self.assertIn(f"${placeholder.upper()}$", entry["message"], key)
        asked = set()
        for source in ["background.js", "options.js", "options.html", "manifest.json"]:
            text = (EXTENSION / source).read_text(encoding="utf-8")
            asked |= set(re.findall(r'Words\("(\w+)"', text)) | set(re.findall(r'getMessage\("(\w+)"', text))
            asked |= set(re.findall(r'data-words="(\w+)"', text)) | set(re.findall(r"__MSG_(\w+)__", text))
        self.assertTrue(asked)
        self.assertEqual(asked - set(english), set())


if __name__ == "__main__":
    if not os.access(CHROMIUM, os.X_OK):
        print(f"{CHROMIUM} is not installed; the browser tests are skipped.")
        sys.exit(77)
    unittest.main()
