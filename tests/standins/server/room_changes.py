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
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import two_clients as rig  # noqa: E402

TITLE = "Changing room"
SECOND = "Second room"
# The server commands, {r1} and {r2} the room indexes of the two rooms the page opens. Room types
# 2 and 3 lay out the same four panes in two rows and columns.
COMMANDS = ["member {r1} cy Cy Tanaka", "leave {r1} 1", "videos {r1} 4", "type {r1} 3", "type {r1} 20", "type {r1} 8",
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


def run_stepped(args, work, prefix, server_options, page_script, commands, fill, seconds, first_lines=()):
    """ConfServer.exe with the options (its input starting with first_lines) and a page following
    page_script(port, sync): each command, filled by fill(command, server output), goes to the
    server when the page asks for it ("q-<n>") and is answered ("d-<n>") once the server has
    done or refused it. The server's output and the page's journal; None when the server did
    not start listening."""
    sync = os.path.join(work, "sync")
    folder = rig.program_folder(args.program, os.path.join(work, "a"))
    env = rig.wine_env(prefix)
    server_log = os.path.join(work, "server.log")
    journal = os.path.join(work, "journal.txt")
    server = page = None
    deadline = time.monotonic() + seconds

    def server_text():
        with open(server_log) as f:
            return f.read()

    try:
        server, port = rig.start_server(args.bin, env, server_log, server_options)
        if port is None:
            return None
        for line in first_lines:
            server.stdin.write(line + "\n")
        server.stdin.flush()
        page, _ = rig.start_page(args.bin, env, folder, journal, work, page_script(port, sync))
        deadline = time.monotonic() + seconds
        rig.serve_commands(server, server_log, sync, commands, page, deadline, fill)
    finally:
        rig.end_run(server, page, deadline)
    return server_text(), rig.Journal(journal)


def stepped_failures(journal, text, commands):
    """The failures every stepped run checks: a page step that failed, a command the server did not do."""
    failures = []
    rig.check(failures, not journal.values("failed"), f"the page's steps all ran: {journal.values('failed')}")
    for line in commands:
        rig.check(failures, re.search(r"ConfServer: ok " + line.split(" ")[0] + r" \d+", text),
                  f"the server did: {line[:40]}")
    return failures


def report(name, failures, journal, text):
    """Prints the failures with the page's journal and the server's own lines; the exit code."""
    server = "\n".join("    " + line for line in text.splitlines() if "ConfServer:" in line)
    return rig.report(name, failures, [("page", journal.text()), ("server", server)])


def main():
    args, _, prefix, work = rig.driver_arguments("room-changes")

    def fill(command, output):
        rooms = rooms_of(output)
        return command.format(r1=rooms.get("R-1", -1), r2=rooms.get("R-2", -1))

    ran = run_stepped(args, work, prefix, ["--rooms"], script, COMMANDS, fill, rig.PAGE_SECONDS)
    if ran is None:
        print("room_changes: the stand-in server did not start listening")
        return 1
    text, j = ran
    failures = stepped_failures(j, text, COMMANDS)
    check = rig.check
    check(failures, j.values("rows") == ["1", "2", "1"], f"the list holds 1, then 2, then 1 rows: {j.values('rows')}")
    rects = [v.split() for v in j.values("rects")]
    if len(rects) == 4:
        start, four = rects[0], rects[1]
        check(failures, four == start, f"a change between 4:3 types leaves the panes: {start} -> {four}")
        check(failures, any(r.startswith("1v:") for r in start), f"the frame shows its panes: {start}")
    else:
        failures.append(f"four sets of rectangles journalled: {rects}")
    types = [v.split("|")[2] for v in j.values("record", "382 ") if v.count("|") > 2]
    check(failures, types == ["3", "20", "8"], f"the page hears each room type (382): {types}")
    rooms = rooms_of(text)
    check(failures, j.events(330) == [211, 212], f"the page hears the banish (211) and the deletion (212): "
          f"{j.events(330)}")
    check(failures, j.values("box", "yes "), "the deletion's text with its reason is shown")
    check(failures, f"room {rooms.get('R-2', -1)} deleted" in text, "the second room is deleted")
    print(f"room_changes: rooms {rooms}")
    return report("room_changes", failures, j, text)


if __name__ == "__main__":
    sys.exit(main())
