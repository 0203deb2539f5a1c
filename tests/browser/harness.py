"""What the browser tests and the badge's screenshot share: the extension's words, the page server
on 127.0.0.1, and the recording host installed for a profile."""

import functools
import os
import signal
import socket
import struct
import http.server
import json
import threading
from pathlib import Path

HERE = Path(__file__).resolve().parent
EXTENSION = HERE.parents[1] / "browser"
HOST_NAME = "org.fotomanta.gallery"
EXTENSION_ID = "ecijmegjihemgnecdimnddnclfkgnipd"
WORDS = json.loads((EXTENSION / "_locales" / "en" / "messages.json").read_text(encoding="utf-8"))
# The shop's item sites, which the pages pose as; Chromium finds every other name nowhere.
SHOP_HOSTS = ("item.taobao.com", "detail.tmall.com")
RESOLVER_RULES = ", ".join([f"MAP {host} 127.0.0.1" for host in SHOP_HOSTS] + ["MAP * ~NOTFOUND",
                                                                                 "EXCLUDE 127.0.0.1"])
FINAL_BADGES = ("OK", "✕", "!")
# The host's answers to a page saved whole.
DONE = [{"type": "accepted", "version": 1}, {"type": "progress", "version": 1, "done": 41, "count": 41},
        {"type": "done", "version": 1, "saved": 41, "failed": 0, "folder": "/home/seller/主图12-00-00"}]


def words(name, *substitutions):
    """The extension's English message `name` with its placeholders filled, as the tooltip shows it."""
    text = WORDS[name]["message"]
    for placeholder, value in zip(WORDS[name].get("placeholders", {}), substitutions):
        text = text.replace(f"${placeholder.upper()}$", str(value))
    return text


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class PageServer:
    """Serves a folder on 127.0.0.1 and counts what was asked of it."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=str(folder))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, host, path):
        return f"http://{host}:{self.port}/{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()


def install_host_manifest(profile, program, description):
    """Registers `program` as the host for the profile's own Chromium."""
    hosts = profile / "NativeMessagingHosts"
    hosts.mkdir(exist_ok=True)
    (hosts / f"{HOST_NAME}.json").write_text(json.dumps({
        "name": HOST_NAME, "description": description, "path": str(program), "type": "stdio",
        "allowed_origins": [f"chrome-extension://{EXTENSION_ID}/"]}))


class FakeHost:
    """Installs the recording host for the profile, answering every page with `answers`."""

    def __init__(self, root, profile, answers):
        self.record = root / "record"
        answers_file = root / "answers.json"
        answers_file.write_text(json.dumps(answers), encoding="utf-8")
        launcher = root / "fake-host"
        launcher.write_text(f"#!/bin/sh\nexec python3 {HERE / 'fake_host.py'} {self.record} {answers_file} \"$@\"\n")
        launcher.chmod(0o755)
        install_host_manifest(profile, launcher, "Fotomanta's recording test host")

    def messages(self):
        """Every message the host got, in order, each as its exact bytes."""
        if not self.record.exists():
            return []
        return [p.read_bytes() for p in sorted(self.record.glob("*.json"), key=lambda p: int(p.stem))]

    def pages(self):
        return [json.loads(m) for m in self.messages() if json.loads(m).get("type") == "page"]

    def arguments(self):
        """The command line of each run of the host."""
        return [json.loads(p.read_text()) for p in self.record.glob("args-*.txt")]


class RealHost:
    """Installs the built fotomanta-host for the profile of `browser`. The window it starts finds
    the case's HOME, settings and socket folder in Chromium's environment; stop() ends it."""

    def __init__(self, program, browser):
        self.socket = browser.runtime / "fotomanta" / "gallery"
        self.marker = f"XDG_RUNTIME_DIR={browser.runtime}".encode()
        install_host_manifest(browser.profile, program, "Fotomanta's host")

    def windows(self):
        """The ids of the gallery windows started for this case, known by its socket folder."""
        found = []
        for entry in Path("/proc").iterdir():
            try:
                if (entry.name.isdigit() and (entry / "comm").read_text().strip() == "fotomanta-galle"
                        and self.marker in (entry / "environ").read_bytes().split(b"\0")):
                    found.append(int(entry.name))
            except OSError:
                pass
        return found

    def listener(self):
        """The id of the process that listens on the window's socket; None when none does."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            try:
                connection.connect(str(self.socket))
            except OSError:
                return None
            credentials = connection.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
            return struct.unpack("3i", credentials)[0]

    def stop(self):
        """Ends the windows started for this case."""
        for pid in self.windows():
            os.kill(pid, signal.SIGTERM)
