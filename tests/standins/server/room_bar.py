#!/usr/bin/env python3
"""The bar's window buttons seen from outside: ConfServer.exe with rooms, a page program
(RoomPage.exe) starts Velmora.exe and opens a room, so that its user is the room's chief. The page
releases the right button on the bar's maximise button and picks "only here" from the menu that
opens; double clicks the bar's top strip twice; then presses the maximise button.

Checked from outside: the room frame is maximised after the right-button choice, restored by the
second double click, maximised again by the button; the server hears exactly one maximise (538),
the button's: neither the choice of "only here" nor the double clicks reach the other
participants.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import two_clients as rig  # noqa: E402

TITLE = "Bar room"
MAXIMIZE = re.compile(r"recv client \d+ code 538 extra \d+ body 3\b")


def script(port, sync):
    def flag(name):
        return rig.windows_path(os.path.join(sync, name))

    return [f"login|{port}|amy|Amy Adams", "wait|event|242", f"open|2|R-1|{TITLE}|", "wait|event|321",
            f"visible|{TITLE}", "zoomed|0", "rclick|1410|dde", "zoomed|1", "dblclick|40|10", "zoomed|0",
            "dblclick|40|10", "zoomed|1", "dblclick|40|10", "zoomed|0", "click|1410", "zoomed|1",
            f"touch|{flag('q-0')}", f"await|{flag('d-0')}", "close", "wait|event|330", "logout"]


def main():
    args, _, prefix, work = rig.driver_arguments("room-bar")
    sync = os.path.join(work, "sync")
    folder = rig.program_folder(args.program, os.path.join(work, "a"))
    env = rig.wine_env(prefix)
    server_log = os.path.join(work, "server.log")
    journal = os.path.join(work, "journal.txt")
    server = page = None
    deadline = time.monotonic() + rig.PAGE_SECONDS

    def read(path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    try:
        server, port = rig.start_server(args.bin, env, server_log, ["--rooms"])
        if port is None:
            print("room_bar: the stand-in server did not start listening")
            return 1
        page, deadline = rig.start_page(args.bin, env, folder, journal, work, script(port, sync))
        asked = os.path.join(sync, "q-0")
        while not os.path.exists(asked) and page.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        # The button's maximise, or ten seconds.
        until = min(deadline, time.monotonic() + 10)
        while not MAXIMIZE.search(read(server_log)) and time.monotonic() < until:
            time.sleep(0.05)
        open(os.path.join(sync, "d-0"), "w").close()
    finally:
        rig.end_run(server, page, deadline)

    text = read(server_log)
    j = rig.Journal(journal)
    failures = []
    check = rig.check
    check(failures, not j.values("failed"), f"the page's steps all ran: {j.values('failed')}")
    zoomed = j.values("zoomed")
    check(failures, zoomed == ["0 yes", "1 yes", "0 yes", "1 yes", "0 yes", "1 yes"],
          f"the frame followed the choice, the double clicks and the button: {zoomed}")
    sent = MAXIMIZE.findall(text)
    check(failures, len(sent) == 1, f"only the button's maximise reached the server: {len(sent)} times")
    if failures:
        print("room_bar: FAILED")
        for f in failures:
            print("  - " + f)
        print("  page:\n" + j.text())
        print("  server:\n" + "\n".join("    " + l for l in text.splitlines() if "code 5" in l or "ConfServer:" in l))
        return 1
    print("room_bar: all checks hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
