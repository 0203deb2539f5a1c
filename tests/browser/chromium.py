"""A headless Chromium driven over the DevTools protocol on its pipe (fds 3 and 4): JSON messages,
each ending in a NUL byte."""

import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
from pathlib import Path

CHROMIUM = "/usr/lib/chromium/chromium"


class DevToolsError(Exception):
    """A command that Chromium answered with an error."""


class Chromium:
    """One Chromium with a fresh profile and HOME of its own, stopped by close(); headless unless
    given an X `display`."""

    def __init__(self, resolver_rules, extra_args=(), display=None, preferences=None):
        self.folder = tempfile.TemporaryDirectory(prefix="fotomanta-browser-")
        self.root = Path(self.folder.name)
        self.profile = self.root / "profile"
        self.home = self.root / "home"
        # The folder of this user's sockets, where the host finds the window, is the case's own too.
        self.runtime = self.root / "runtime"
        self.profile.mkdir()
        self.home.mkdir()
        self.runtime.mkdir(mode=0o700)
        if preferences:
            (self.profile / "Default").mkdir()
            (self.profile / "Default" / "Preferences").write_text(json.dumps(preferences))
        self.log = open(self.root / "chromium.log", "wb")
        self._next_id = 0
        self._answers = {}
        self._answered = threading.Condition()
        commands_read, self._commands = os.pipe()
        self._replies, replies_write = os.pipe()
        args = [CHROMIUM, "--remote-debugging-pipe", "--enable-unsafe-extension-debugging",
                f"--user-data-dir={self.profile}", "--no-first-run", "--no-default-browser-check",
                # Nothing of Chromium's own reaches beyond this machine.
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-default-apps", "--disable-domain-reliability", "--disable-breakpad",
                "--disable-client-side-phishing-detection", "--metrics-recording-only", "--no-pings",
                "--disable-quic", "--disable-features=Translate,OptimizationHints,MediaRouter,"
                "AutofillServerCommunication,NetworkTimeServiceQuerying",
                f"--host-resolver-rules={resolver_rules}", f"--log-net-log={self.root / 'net-log.json'}",
                *extra_args]
        if display is None:
            args.insert(1, "--headless=new")
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        env = dict(os.environ, HOME=str(self.home), XDG_CONFIG_HOME=str(self.home / ".config"),
                   XDG_CACHE_HOME=str(self.home / ".cache"), XDG_RUNTIME_DIR=str(self.runtime))
        env.pop("DISPLAY", None)
        if display is not None:
            env["DISPLAY"] = display
        else:
            # A window that the host starts for this browser shows on no screen either.
            env["QT_QPA_PLATFORM"] = "offscreen"

        # Both ends are moved above 4 first, so that dup2 onto 3 and 4 cannot close one of them.
        commands_read = self._above_four(commands_read)
        replies_write = self._above_four(replies_write)

        def pipes_on_3_and_4():
            os.dup2(commands_read, 3)
            os.dup2(replies_write, 4)

        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, env=env,
                                        pass_fds=(3, 4),
                                        preexec_fn=pipes_on_3_and_4, start_new_session=True)
        os.close(commands_read)
        os.close(replies_write)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    @staticmethod
    def _above_four(fd):
        moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 5)
        os.close(fd)
        return moved

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self._replies, 1 << 20)
            if not chunk:
                break
            buffer += chunk
            *messages, buffer = buffer.split(b"\0")
            for raw in messages:
                message = json.loads(raw)
                # Events are not needed: the tests poll the state they wait for.
                if "id" in message:
                    with self._answered:
                        self._answers[message["id"]] = message
                        self._answered.notify_all()
        with self._answered:
            self._answers[None] = {"error": {"message": "Chromium closed its pipe"}}
            self._answered.notify_all()

    def send(self, method, params=None, session=None, timeout=30):
        """Runs one command and gives its result; raises DevToolsError with Chromium's words."""
        self._next_id += 1
        number = self._next_id
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._commands, data):]
        deadline = time.monotonic() + timeout
        with self._answered:
            while number not in self._answers and None not in self._answers:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DevToolsError(f"{method}: no answer in {timeout} s")
                self._answered.wait(left)
            answer = self._answers.pop(number, None) or self._answers[None]
        if "error" in answer:
            raise DevToolsError(f"{method}: {answer['error'].get('message')}")
        return answer["result"]

    def evaluate(self, session, expression, timeout=30):
        """The value of `expression` (awaited when a promise) in the target of `session`."""
        result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, session, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise DevToolsError(details.get("exception", {}).get("description") or details.get("text"))
        return result["result"].get("value")

    def attach(self, target_id):
        """A flat session on target `target_id`, with its runtime on."""
        session = self.send("Target.attachToTarget", {"targetId": target_id, "flatten": True})["sessionId"]
        self.send("Runtime.enable", session=session)
        return session

    def wait_for(self, what, condition, timeout=20):
        """Polls `condition` until it gives a true value, and gives that value."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"{what}: not within {timeout} s")
            time.sleep(0.05)

    def load_extension(self, path):
        """Loads the unpacked extension at `path`; gives its id and a session on its service worker."""
        extension_id = self.send("Extensions.loadUnpacked", {"path": str(path)})["id"]
        prefix = f"chrome-extension://{extension_id}/"

        def worker():
            for target in self.send("Target.getTargets")["targetInfos"]:
                if target["type"] == "service_worker" and target["url"].startswith(prefix):
                    return target["targetId"]
            return None

        session = self.attach(self.wait_for("the extension's service worker", worker))
        # A click before the worker has run its script would find no listener.
        self.wait_for("the worker's script", lambda: self.evaluate(session, "typeof SendTabs === 'function'"))
        return extension_id, session

    def open_page(self, url):
        """Opens `url` in a new tab, and once the page is loaded gives the tab's own target id (which
        the toolbar button is clicked on) and a session on its page."""
        page_id = self.send("Target.createTarget", {"url": url})["targetId"]
        session = self.attach(page_id)
        # The tab's first, empty document is complete at once: the address tells the page's own.
        self.wait_for(f"{url} loaded", lambda: self.evaluate(
            session, f"location.href === {json.dumps(url)} && document.readyState === 'complete'"))
        tabs = self.send("Target.getTargets", {"filter": [{"type": "tab"}]})["targetInfos"]
        [tab_id] = [tab["targetId"] for tab in tabs if tab["url"] == url]
        return tab_id, session

    def connections(self):
        """What Chromium's network log holds of the network, once it has closed: the address of
        each TCP connection, and each name it asked DNS for."""
        log = json.loads((self.root / "net-log.json").read_text(encoding="utf-8"))
        names = {number: name for name, number in log["constants"]["logEventTypes"].items()}
        addresses, queries = set(), set()
        for event in log["events"]:
            name, params = names[event["type"]], event.get("params", {})
            if name == "TCP_CONNECT" and "remote_address" in params:
                addresses.add(params["remote_address"])
            if name.startswith("DNS_TRANSACTION") and "hostname" in params:
                queries.add(params["hostname"])
        return addresses, queries

    def close(self):
        """Stops Chromium; its network log stays for connections() until remove()."""
        try:
            self.send("Browser.close", timeout=5)
        except DevToolsError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()
        os.close(self._commands)
        self._reader.join(timeout=5)
        os.close(self._replies)
        self.log.close()

    def remove(self):
        """Removes the profile, HOME and logs."""
        shutil.rmtree(self.root, ignore_errors=True)
        self.folder.cleanup()
