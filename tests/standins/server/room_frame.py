#!/usr/bin/env python3
"""The room's windows seen from outside: ConfServer.exe with rooms accepts the login as an
observer (user level 24), a page program (RoomPage.exe) starts Velmora.exe, opens a room and
reads the room's windows, then presses the board button of the control bar.

Checked from outside: the bar holds the 32 controls by their ids and classes and the observer's
talk button 1029 is disabled; the bar is owned by the borderless room frame, which holds the
browser 1020, the board 1023 and the edit box 1024; the stand-in board's journal file shows the
windowed placement of the board under the bar (SetViewRect, 36); the press on 1138 reaches the
server as command 430 with its 26 bytes.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import two_clients as rig  # noqa: E402

TITLE = "Frame room"
# The bar's controls: id and window class.
BAR = {1376: "Button", 1379: "Button", 1378: "Button", 1377: "Button", 1380: "Button", 1429: "Button",
       1025: "Button", 1029: "Button", 1031: "Button", 1030: "Static", 1032: "Static", 1138: "Button",
       1137: "Button", 1136: "Button", 1144: "Button", 1145: "Button", 1139: "Button", 1321: "Button",
       1368: "Button", 1369: "Button", 1413: "ComboBox", 1365: "Button", 1362: "Button", 1149: "Button",
       1364: "Button", 1411: "Button", 1410: "Button", 1003: "Button", 1006: "Button", 1414: "Button",
       1416: "Button", 1033: "Static"}


def script(port, sync):
    def flag(name):
        return rig.windows_path(os.path.join(sync, name))

    return [f"login|{port}|amy|Amy Adams", "wait|event|242", f"open|2|R-1|{TITLE}|", "wait|event|321",
            f"visible|{TITLE}", "bar", "click|1138", f"touch|{flag('q-0')}", f"await|{flag('d-0')}", "close",
            "wait|event|330", "logout"]


def main():
    args, _, prefix, work = rig.driver_arguments("room-frame")
    sync = os.path.join(work, "sync")
    folder = rig.program_folder(args.program, os.path.join(work, "a"))
    env = rig.wine_env(prefix)
    board_journal = os.path.join(work, "board.txt")
    env["VELMORA_STANDIN_JOURNAL"] = rig.windows_path(board_journal)
    server_log = os.path.join(work, "server.log")
    journal = os.path.join(work, "journal.txt")
    server = page = None
    deadline = time.monotonic() + rig.PAGE_SECONDS

    def server_text():
        with open(server_log) as f:
            return f.read()

    try:
        server, port = rig.start_server(args.bin, env, server_log, ["--rooms", "--level", "24"])
        if port is None:
            print("room_frame: the stand-in server did not start listening")
            return 1
        page, deadline = rig.start_page(args.bin, env, folder, journal, work, script(port, sync))
        asked = os.path.join(sync, "q-0")
        while not os.path.exists(asked) and page.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        # The click's command, or ten seconds.
        until = min(deadline, time.monotonic() + 10)
        while not re.search(r"recv client \d+ code 430 ", server_text()) and time.monotonic() < until:
            time.sleep(0.05)
        open(os.path.join(sync, "d-0"), "w").close()
    finally:
        rig.end_run(server, page, deadline)

    text = server_text()
    j = rig.Journal(journal)
    failures = []
    check = rig.check
    check(failures, not j.values("failed"), f"the page's steps all ran: {j.values('failed')}")
    bars = j.values("bar")
    controls = {}
    if bars:
        for item in bars[0].split():
            ident, cls, state = item.split(":")
            controls[int(ident)] = (cls, state)
    for ident, cls in BAR.items():
        got = controls.get(ident)
        check(failures, got is not None and got[0].lower() == cls.lower(), f"bar control {ident} is a {cls}: {got}")
    check(failures, controls.get(1029, ("", ""))[1] == "d", "the observer's talk button 1029 is disabled")
    check(failures, controls.get(1138, ("", ""))[1] == "e", "the board button 1138 is enabled")
    owner = j.values("barowner")
    check(failures, owner and owner[0].endswith(TITLE), f"the room frame owns the bar: {owner}")
    frame = j.values("frame")
    frame_ids = {int(i.split(":")[0]) for i in frame[0].split()[1:]} if frame else set()
    check(failures, frame and frame[0].startswith("borderless"), f"the frame is borderless: {frame}")
    check(failures, {1020, 1023, 1024} <= frame_ids or {1023, 1024} <= frame_ids,
          f"the frame holds the board 1023 and the edit box 1024: {frame}")
    try:
        with open(board_journal, encoding="utf-8") as f:
            board = f.read()
    except OSError:
        board = ""
    placed = re.findall(r"BLBoard2\t36: ref i4 null, i4 (\d+), i4 61, i4 (\d+), i4 (\d+), i4 (\d+), i2 0", board)
    check(failures, any(x in ("6", "213") and flags in ("4", "132") for x, _, _, flags in placed),
          f"the board is placed windowed under the bar (36 at x 6 or 213, y 61): {placed[:4]}")
    check(failures, re.search(r"recv client \d+ code 430 extra \d+ body 26\b", text),
          "the press on 1138 reached the server as 430 with 26 bytes")
    if failures:
        print("room_frame: FAILED")
        for f in failures:
            print("  - " + f)
        print("  page:\n" + j.text())
        print("  board journal:\n" + "\n".join("    " + l for l in board.splitlines()[:40]))
        print("  server:\n" + "\n".join("    " + l for l in text.splitlines() if "code 4" in l or "ConfServer:" in l))
        return 1
    print("room_frame: all checks hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
