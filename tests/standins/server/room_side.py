#!/usr/bin/env python3
"""One real client in a room with its side pane: ConfServer.exe with rooms, driven through its
input script, and a page program (RoomPage.exe) that starts Velmora.exe and reads and drives the
client's windows from outside. Page and driver step together through files, as in
room_changes.py.

Checked from outside: the participant list (1000) holds the own row, and a participant the
server adds (323) makes a second row, the list's title (1153) counting "(2/..."; "hello" typed
into the chat's input line (1019) with Enter reaches the server as 460 with the own user index,
the byte length, the colour and the UTF-16 text; a line the server makes a participant say
(461) shows as "Cy Tanaka > ..." in the chat's output (1017); the chief's click on the side
pane's show/hide button (1426) puts 420 on the server.
"""
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import two_clients as rig  # noqa: E402
from room_changes import report, rooms_of, run_stepped, stepped_failures  # noqa: E402

TITLE = "Side room"
PAGE_SECONDS = 80
OWN_INDEX = 1  # the stand-in lobby's user index for the first login
# Before the login: the options' room-type table names room type 4 with 20 participants at most
# (entry at 62: u16 type, u16 maximum).
FIRST_LINES = [f"option 62 {4 | 20 << 16}"]


def commands():
    return ["member {r} cy Cy Tanaka", "say {r} 1 hello from Cy"]


def script(port, sync):
    def flag(name):
        return rig.windows_path(os.path.join(sync, name))

    def ask(n):
        return [f"touch|{flag(f'q-{n}')}", f"await|{flag(f'd-{n}')}"]

    return ([f"login|{port}|amy|Amy Adams", "wait|event|242", f"open|4|S-1|{TITLE}|", "wait|event|321",
             f"visible|{TITLE}", "rows|1", "item|1153|(1/20)"] +
            ask(0) + ["rows|2", "item|1153|(2/20)", "type|hello", "item|1017|Amy Adams > hello"] +
            ask(1) + ["item|1017|Cy Tanaka > hello from Cy", "press|1426", "sleep|500", "close", "logout"])


def received(text, code):
    """The bodies (hex bytes shown by the server) of the packets of that code, in order."""
    return [bytes.fromhex(m.group(1).replace(" ", ""))
            for m in re.finditer(r"recv client \d+ code %d extra \d+ body \d+ :((?: [0-9a-f]{2})+)" % code, text)]


def main():
    args, _, prefix, work = rig.driver_arguments("room-side")
    lines = commands()
    ran = run_stepped(args, work, prefix, ["--lobby", "--rooms"], script, lines,
                      lambda command, output: command.format(r=rooms_of(output).get("S-1", -1)), PAGE_SECONDS,
                      FIRST_LINES)
    if ran is None:
        print("room_side: the stand-in server did not start listening")
        return 1
    text, j = ran
    failures = stepped_failures(j, text, lines)
    check = rig.check
    check(failures, j.values("rows") == ["1", "2"], f"the list holds the own row, then two: {j.values('rows')}")
    chats = received(text, 460)
    text16 = "hello".encode("utf-16-le")
    if chats:
        body = chats[0]
        check(failures, body[0:2] == struct.pack("<H", OWN_INDEX), f"460 carries the own user index: {body.hex()}")
        check(failures, body[2:4] == struct.pack("<H", len(text16)), f"460 carries the byte length: {body.hex()}")
        check(failures, body[8:] == text16 and len(body) == 8 + len(text16),
              f"460 carries the UTF-16 text and nothing more: {body.hex()}")
    else:
        failures.append("the server received the typed line as 460")
    check(failures, received(text, 420), "the chief's click on 1426 put 420 on the server")
    return report("room_side", failures, j, text)


if __name__ == "__main__":
    sys.exit(main())
