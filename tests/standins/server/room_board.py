#!/usr/bin/env python3
"""The board and the bar of a room seen from outside: ConfServer.exe with rooms, a page program
(RoomPage.exe) starts Velmora.exe and opens a room; the page posts the open command (1365) to the
room control window, types a document's path into the open dialog that appears and presses OK,
reads the title and clock of the bar twice, then presses the File menu button and chooses its
print item with the keyboard while the popup is open.

Checked from outside: the stand-in board's journal file shows the document opened as
"1: bstr <path>, i2 3, i2 1"; the page change the board then reports reaches the server as board
data (3000); the title static 1033 shows the room's title with a clock that runs; the print item
reaches the board as its print method ("21:").
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import two_clients as rig  # noqa: E402

TITLE = "Board room"
CLOCK = re.compile(re.escape(TITLE) + r" \((\d\d):(\d\d):(\d\d)\)$")


def script(port, sync, document):
    def flag(name):
        return rig.windows_path(os.path.join(sync, name))

    return [f"login|{port}|amy|Amy Adams", "wait|event|242", f"open|2|R-1|{TITLE}|", "wait|event|321",
            f"visible|{TITLE}", f"title|{TITLE} (", "post|1365", f"openfile|{document}",
            f"touch|{flag('q-0')}", f"await|{flag('d-0')}", "sleep|2200", f"title|{TITLE} (",
            "menukeys|1376|ddde", f"touch|{flag('q-1')}", f"await|{flag('d-1')}", "close", "wait|event|330",
            "logout"]


def main():
    args, _, prefix, work = rig.driver_arguments("room-board")
    sync = os.path.join(work, "sync")
    folder = rig.program_folder(args.program, os.path.join(work, "a"))
    env = rig.wine_env(prefix)
    board_journal = os.path.join(work, "board.txt")
    env["VELMORA_STANDIN_JOURNAL"] = rig.windows_path(board_journal)
    document = os.path.join(work, "agenda.txt")
    with open(document, "w") as f:
        f.write("the agenda of the meeting\n")
    document_path = rig.windows_path(document)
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

    def wait_for(flag, done, condition, seconds):
        asked = os.path.join(sync, flag)
        while not os.path.exists(asked) and page.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        until = min(deadline, time.monotonic() + seconds)
        while not condition() and time.monotonic() < until:
            time.sleep(0.05)
        open(os.path.join(sync, done), "w").close()

    try:
        server, port = rig.start_server(args.bin, env, server_log, ["--rooms"])
        if port is None:
            print("room_board: the stand-in server did not start listening")
            return 1
        page, deadline = rig.start_page(args.bin, env, folder, journal, work, script(port, sync, document_path))
        wait_for("q-0", "d-0", lambda: re.search(r"recv client \d+ code 3000 ", read(server_log)), 10)
        wait_for("q-1", "d-1", lambda: "BLBoard2\t21:" in read(board_journal), 10)
    finally:
        rig.end_run(server, page, deadline)

    text = read(server_log)
    board = read(board_journal)
    j = rig.Journal(journal)
    failures = []
    check = rig.check
    check(failures, not j.values("failed"), f"the page's steps all ran: {j.values('failed')}")
    opened = f'BLBoard2\t1: bstr "{document_path}", i2 3, i2 1'
    check(failures, opened.lower() in board.lower(), f"the board opened the chosen document: {opened}")
    check(failures, re.search(r"recv client \d+ code 3000 ", text), "the board's page change reached the server as 3000")
    titles = [CLOCK.match(t) for t in j.values("title")]
    check(failures, len(titles) == 2 and all(titles), f"the bar shows the title and a clock: {j.values('title')}")
    if len(titles) == 2 and all(titles):
        first, second = (int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3)) for m in titles)
        check(failures, second > first, f"the clock runs: {first} then {second} seconds")
    check(failures, "BLBoard2\t21:" in board, "the File popup's print item, chosen by keys, printed the board")
    if failures:
        print("room_board: FAILED")
        for f in failures:
            print("  - " + f)
        print("  page:\n" + j.text())
        print("  board journal:\n" + "\n".join("    " + l for l in board.splitlines()[:60]))
        print("  server:\n" + "\n".join("    " + l for l in text.splitlines() if "code 3" in l or "ConfServer:" in l))
        return 1
    print("room_board: all checks hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
