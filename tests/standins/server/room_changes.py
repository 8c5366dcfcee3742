#!/usr/bin/env python3
"""One real client in a room the stand-in server changes: ConfServer.exe with rooms, driven
through its input script, and a page program (RoomPage.exe) that starts Velmora.exe in the
tests' prefix. Page and driver step together through files: the page asks for a server
command by creating "q-<n>", the driver writes command n to the server and answers with
"d-<n>" once the server has carried it out.

Checked from outside: a participant the server adds shows as a second row of the list and
goes again; a change between two 4:3 room types leaves the frame's panes where they were, and
the page hears every type change (382); a banish
leaves the room (the page hears 330 with 211); in a second room a deletion by the
administrator leaves it with 212 and shows the deletion text with the reason in parentheses.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import two_clients as rig  # noqa: E402

TITLE = "Changing room"
SECOND = "Second room"
# The server commands, {r1} and {r2} the room indexes of the two rooms the page opens.
COMMANDS = ["member {r1} cy Cy Tanaka", "leave {r1} 1", "videos {r1} 4", "type {r1} 4", "type {r1} 20", "type {r1} 8",
            "banish {r1} 0", "delete {r2} 20"]
DELETED = "The conference has been deleted. (by the administrator)"


def script(port, sync):
    def flag(name):
        return rig.windows_path(os.path.join(sync, name))

    def ask(n):
        return [f"touch|{flag(f'q-{n}')}", f"await|{flag(f'd-{n}')}"]

    return ([f"login|{port}|amy|Amy Adams", "wait|event|242", f"open|2|R-1|{TITLE}|", "wait|event|321",
             f"visible|{TITLE}", "rows|1"] + ask(0) + ["rows|2"] + ask(1) + ["rows|1"] + ask(2) + [f"rects|{TITLE}"] +
            ask(3) + ["wait|record|382", f"rects|{TITLE}"] + ask(4) + ["wait|record|382", f"rects|{TITLE}"] +
            ask(5) + ["wait|record|382", f"rects|{TITLE}"] + ask(6) +
            ["wait|event|330", f"open|2|R-2|{SECOND}|", "wait|event|321", f"visible|{SECOND}"] + ask(7) +
            ["wait|event|330", f"box|{DELETED}", "logout"])


def rooms_of(text):
    return {m.group(2): int(m.group(1)) for m in re.finditer(r"room (\d+) opened by client \d+: type \d+, code (\S+),", text)}


def main():
    args, _, prefix, work = rig.driver_arguments("room-changes")
    sync = os.path.join(work, "sync")
    folder = rig.program_folder(args.bin, os.path.join(work, "a"))
    env = rig.wine_env(prefix)
    server_log = os.path.join(work, "server.log")
    journal = os.path.join(work, "journal.txt")
    server = page = None
    try:
        server, port = rig.start_server(args.bin, env, server_log, ["--rooms"])

        def server_text():
            with open(server_log) as f:
                return f.read()

        if port is None:
            print("room_changes: the stand-in server did not start listening")
            return 1
        script_file = os.path.join(work, "page.txt")
        with open(script_file, "w") as f:
            f.write("\n".join(script(port, sync)) + "\n")
        page = subprocess.Popen([rig.WINE, os.path.join(args.bin, "RoomPage.exe"), rig.windows_path(folder),
                                 rig.windows_path(journal), "@" + rig.windows_path(script_file)],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + rig.PAGE_SECONDS
        rig.serve_commands(server, server_log, sync, COMMANDS, page, deadline,
                           lambda command, text: command.format(r1=rooms_of(text).get("R-1", -1),
                                                                r2=rooms_of(text).get("R-2", -1)))
        try:
            page.wait(timeout=max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            page.kill()
    finally:
        if server:
            server.stdin.close()
            server.wait(timeout=15)
        if page and page.poll() is None:
            page.kill()

    text = server_text()
    j = rig.Journal(journal)
    failures = []
    check = rig.check
    check(failures, not j.values("failed"), f"the page's steps all ran: {j.values('failed')}")
    for line in COMMANDS:
        check(failures, re.search(r"ConfServer: ok " + line.split(" ")[0] + r" \d+", text), f"the server did: {line}")
    check(failures, j.values("rows") == ["1", "2", "1"], f"the list holds 1, then 2, then 1 rows: {j.values('rows')}")
    rects = [v.split() for v in j.values("rects")]
    if len(rects) == 4:
        start, four = rects[0], rects[1]
        check(failures, four == start, f"a change between 4:3 types leaves the panes: {start} -> {four}")
        check(failures, any(r.startswith("1v:") for r in start), f"the frame shows its panes: {start}")
    else:
        failures.append(f"four sets of rectangles journalled: {rects}")
    types = [v.split("|")[2] for v in j.values("record", "382 ") if v.count("|") > 2]
    check(failures, types == ["4", "20", "8"], f"the page hears each room type (382): {types}")
    rooms = rooms_of(text)
    check(failures, j.events(330) == [211, 212], f"the page hears the banish (211) and the deletion (212): "
          f"{j.events(330)}")
    check(failures, j.values("box", "yes "), "the deletion's text with its reason is shown")
    check(failures, f"room {rooms.get('R-2', -1)} deleted" in text, "the second room is deleted")
    print(f"room_changes: rooms {rooms}")
    if failures:
        print("room_changes: FAILED")
        for f in failures:
            print("  - " + f)
        print("  page:\n" + j.text())
        print("  server:\n" + "\n".join("    " + l for l in text.splitlines() if "ConfServer:" in l))
        return 1
    print("room_changes: all checks hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
