#!/usr/bin/env python3
"""A recording stand-in for fotomanta-host: speaks native messaging on stdin and stdout, keeps each
message it gets as a file in RECORD_FOLDER (named by the time it came, so that the messages of
every run of the host sort in order; exactly the bytes that came), and its command line as
args-PID.txt, and answers each page with the answers in ANSWERS_FILE.

ANSWERS_FILE is a JSON list of messages sent for every page, each given the page's id. An entry
{"pause": FILE} sends nothing and waits until FILE exists, so a test can read the button mid-run;
{"exit": CODE} ends the host there, as a host that fails would.

Usage: fake_host.py RECORD_FOLDER ANSWERS_FILE [the browser's arguments]"""

import json
import os
import struct
import sys
import time
from pathlib import Path


def read_message(stream):
    """The bytes of the next message, or None at the end of the stream."""
    head = stream.read(4)
    if len(head) < 4:
        return None
    (length,) = struct.unpack("=I", head)
    body = stream.read(length)
    if len(body) < length:
        return None
    return body


def write_message(stream, message):
    body = json.dumps(message, ensure_ascii=False).encode("utf-8")
    stream.write(struct.pack("=I", len(body)) + body)
    stream.flush()


def main():
    record = Path(sys.argv[1])
    answers = json.loads(Path(sys.argv[2]).read_text(encoding="utf-8"))
    record.mkdir(parents=True, exist_ok=True)
    (record / f"args-{os.getpid()}.txt").write_text(json.dumps(sys.argv[3:]), encoding="utf-8")
    while (body := read_message(sys.stdin.buffer)) is not None:
        (record / f"{time.time_ns()}.json").write_bytes(body)
        message = json.loads(body)
        if message.get("type") == "hello":
            write_message(sys.stdout.buffer, {"type": "hello", "version": 1, "host": "fake"})
            continue
        for answer in answers:
            if "pause" in answer:
                while not Path(answer["pause"]).exists():
                    time.sleep(0.02)
                continue
            if "exit" in answer:
                sys.exit(answer["exit"])
            write_message(sys.stdout.buffer, dict(answer, id=message.get("id")))


if __name__ == "__main__":
    main()
