#!/usr/bin/env python3
"""One real client in a room with participants the stand-in server makes, and what they say and
do reaching its windows: ConfServer.exe with a lobby and rooms, driven through its input script,
and a page program (RoomPage.exe) that starts Velmora.exe and reads the client's windows from
outside. Page and driver step together through files, as in room_changes.py.

Checked from outside: a participant's chat line shows in the room chat window; a remote-settings
request (535, kind 0) of the chief is answered with 534 at the server carrying the audio state;
the server's recording on and off put their lines in the chat; a pushed file named
"..\\..\\pushed.txt" lands in the save folder as "pushed.txt"; a one-to-one text opens a message
window with it; an offer of "..\\..\\evil.bat" offers "evil.bat"; an invitation opens one notice
and the same invitation again none; a call refusal with reason 105 shows nothing and reason 0 the
unknown-reason text; in a room whose chat is the chief's an ordinary participant's line is dropped
while the chief's shows.
"""
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import two_clients as rig  # noqa: E402
from room_changes import report, rooms_of, run_stepped, stepped_failures  # noqa: E402

TITLE = "Talk room"
CY, BOB_MEMBER = 900, 901  # the user indexes the server gives the participants it makes
BOB, CY_LOBBY = 12, 13     # users of the server's demo lobby
UNKNOWN = "The call failed for an unknown reason."
PAGE_SECONDS = 100  # the most the page may take for all its steps
# Before the login: the room gives the word to its chief (bit 31 of the options' word at 20), and
# the user logs in as an ordinary participant (level 2), whom no control-right policy names.
FIRST_LINES = ["option 20 2147483648", "level 2"]


def hexed(data):
    return data.hex() if data else "-"


def utf16(text, units=None):
    raw = text.encode("utf-16-le")
    if units is not None:
        raw = raw[:2 * (units - 1)].ljust(2 * units, b"\0")
    return raw


def peer_text(sender, text):
    """A one-to-one text as the server relays it: the sender's colour (RRGGBB) comes first."""
    body = utf16(text)
    return struct.pack("<IHH", len(body), sender, 0) + body


def commands():
    remote = struct.pack("<HHH", 0, CY, 0) + bytes(7)
    push = struct.pack("<HI", 1, 5) + utf16("..\\..\\pushed.txt", 260)
    offer = struct.pack("<IHH", 2500, BOB, 0) + utf16("..\\..\\evil.bat", 260)
    invite = struct.pack("<HHH", 3, 0, CY_LOBBY)
    return [
        "member {r} cy Cy Tanaka",
        "say {r} 1 Hello from Cy",
        "chief {r} 1",
        f"send 535 0 {hexed(remote)}",
        f"send 502 0 {hexed(struct.pack('<I', 1))}",
        f"send 502 0 {hexed(struct.pack('<I', 0x10))}",
        f"send 521 0 {hexed(push)}",
        f"send 525 0 {hexed(struct.pack('<H', 1) + b'hello')}",
        f"send 612 0 {hexed(peer_text(BOB, '0000ffHello Amy'))}",
        f"send 622 0 {hexed(offer)}",
        f"send 652 0 {hexed(invite)}",
        f"send 652 0 {hexed(invite)}",
        f"send 612 0 {hexed(peer_text(CY_LOBBY, '000000after the invitation'))}",
        "send 802 105 -",
        "send 802 0 -",
        "openchat {r} 0",
        "member {r} bob Bob Marsh",
        "say {r} 2 Line from Bob",
        "say {r} 1 Line from the chief",
    ]


def script(port, sync, save):
    def flag(name):
        return rig.windows_path(os.path.join(sync, name))

    def ask(*numbers):
        steps = []
        for n in numbers:
            steps += [f"touch|{flag(f'q-{n}')}", f"await|{flag(f'd-{n}')}"]
        return steps

    return ([f"savepath|{rig.windows_path(save)}", f"login|{port}|amy|Amy Adams", "wait|event|242",
             f"open|2|T-1|{TITLE}|", "wait|event|321", f"visible|{TITLE}"] +
            ask(0) + ["rows|2"] + ask(1) + ["chat|Cy Tanaka > Hello from Cy"] +
            ask(2, 3) + ["chat|Cy Tanaka asked for your audio settings."] +
            ask(4) + ["chat|[Server]recording started."] + ask(5) + ["chat|[Server]recording ended."] +
            ask(6, 7) + ["chat|sends the file pushed.txt (1 KB)"] +
            ask(8) + ["message|Hello Amy"] + ask(9) + ["message|File offered: evil.bat (2 KB)"] +
            ask(10) + ["notices|1"] + ask(11, 12) + ["message|after the invitation", "notices|1", "dialogs"] +
            ask(13, 14) + [f"box|{UNKNOWN}", "dialogs"] +
            ask(15, 16) + ["rows|3"] + ask(17, 18) +
            ["chat|Cy Tanaka > Line from the chief", "nochat|Line from Bob", "close", "logout"])


def main():
    args, _, prefix, work = rig.driver_arguments("room-talk")
    save = os.path.join(work, "save")
    os.makedirs(save)
    lines = commands()
    ran = run_stepped(args, work, prefix, ["--lobby", "--rooms"], lambda port, sync: script(port, sync, save),
                      lines, lambda command, output: command.format(r=rooms_of(output).get("T-1", -1)),
                      PAGE_SECONDS, FIRST_LINES)
    if ran is None:
        print("room_talk: the stand-in server did not start listening")
        return 1
    text, j = ran
    failures = stepped_failures(j, text, lines)
    check = rig.check
    answer = re.search(r"recv client \d+ code 534 extra \d+ body 13 :((?: [0-9a-f]{2}){13})", text)
    if answer:
        b = bytes.fromhex(answer.group(1).replace(" ", ""))
        check(failures, b[0:2] == b"\x01\x00" and b[2:4] == struct.pack("<H", CY),
              f"534 answers kind 1 to the chief: {b.hex()}")
        check(failures, b[8] in (2, 3) and b[9] in (1, 2, 3) and b[10] in (1, 2, 3),
              f"534 carries the audio state (boost, talk, mute): {b.hex()}")
    else:
        failures.append("the server received a 13-byte 534")
    pushed = os.path.join(save, "pushed.txt")
    check(failures, os.path.exists(pushed) and open(pushed, "rb").read() == b"hello",
          "the pushed file is in the save folder under its bare name")
    check(failures, not os.path.exists(os.path.join(os.path.dirname(work), "pushed.txt")),
          "the name's \"..\\..\" does not climb out of the save folder")
    check(failures, j.values("notices") == ["1", "1"], f"one invitation notice, not two: {j.values('notices')}")
    dialogs = [int(v) for v in j.values("dialogs")]
    check(failures, len(dialogs) == 2 and dialogs[1] == dialogs[0] + 1,
          f"802 with 105 shows nothing, with 0 one box: {dialogs}")
    check(failures, j.values("chat", "no Line from Bob"), "the ordinary participant's line is dropped")
    return report("room_talk", failures, j, text)


if __name__ == "__main__":
    sys.exit(main())
