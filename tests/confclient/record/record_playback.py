#!/usr/bin/env python3
"""A conference recorded by the real client and played back by the real player.

First run: a page (RoomPage.exe) sets the automatic recording (option 132 "1|rec.vl|0|65535")
and the save folder, logs Velmora.exe in to the stand-in server and opens a room; the server
adds a participant and takes him out again; the page closes the room. Checked from outside:
rec.vl in the save folder has its head with the end time and the index offset, the snapshot
that begins with the product name and the conference, and an index that ends with the closing
record.

Second run: Velmora.exe started with the path of rec.vl shows "rec" and the recording's length
in the player, fills the played room with the participant (rows of the list read from
outside), takes the arrow keys through the player window's own message loop (a seek back from
the player and one from its clicked position-bar thumb, each seen on the room clock, and one
forward, seen on the thumb) and plays to the end, showing the end text; the player writes no
log and the server hears nothing from it.
"""
import os
import re
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "standins", "server"))
import two_clients as rig  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "standins", "skin"))
import make_skin  # noqa: E402

TITLE = "Recorded room"
COMMANDS = ["member {r1} cy Cy Tanaka", "leave {r1} 1"]
PLAY_END = "The recording has been played to its end."
READ_FAIL = "The file could not be read."
BAR_WIDTH = 220
OLD_VERSION = "This recording was made by a version too old to be played."


def record_script(port, sync, save):
    def flag(name):
        return rig.windows_path(os.path.join(sync, name))

    def ask(n):
        return [f"touch|{flag(f'q-{n}')}", f"await|{flag(f'd-{n}')}"]

    return ([f"savepath|{rig.windows_path(save)}", f"login|{port}|amy|Amy Adams", "wait|event|242",
             "option|132|1|rec.vl|0|65535", f"open|2|R-1|{TITLE}|", "wait|event|321", f"visible|{TITLE}",
             "rows|1"] + ask(0) + ["rows|2", "sleep|4000"] + ask(1) + ["rows|1", "sleep|3000", "close",
                                                                       "logout"])


def play_script(path):
    # The player opens the file itself; the room fills, then the arrow keys seek: the player's
    # own, then the ones its position bar's thumb gets once clicked. Each state is read from
    # outside (the room clock, the thumb). The forward key lands on the last second, and the
    # playback ends there.
    return [f"play|{rig.windows_path(path)}", "player|rec", "rows|2", "sleep|500", "logsize", "sleep|2500",
            "playerstate", "key|left", "sleep|300", "playerstate", "sleep|2500", "playerstate", "thumbkey|left",
            "sleep|300", "playerstate", "key|right", "sleep|300", "playerstate", f"box|{PLAY_END}", "logsize",
            "kill"]


def start_script(folder, files):
    # Player starts, each a client of its own: the player word alone, a missing file, a file of a
    # version below 5203, one whose head spans 25 hours, and (the room left maximised) the word.
    def start(arg, *steps):
        return [f"play|{arg}", *steps, "kill"]

    return (start("vlplayer", "playerstate") +
            start(rig.windows_path(os.path.join(folder, "missing.vl")), f"box|{READ_FAIL}", "playerstate") +
            start(rig.windows_path(files["old"]), f"box|{OLD_VERSION}") +
            start(rig.windows_path(files["long"]), "player|long") +
            ["regset|Room_Position|1,100,80,800,600"] + start("vlplayer", "playerstate"))


def start_files(rec, folder):
    """Copies of rec.vl: "old.vl" with version 5100, "long.vl" with an end 25 hours after its start."""
    with open(rec, "rb") as f:
        data = bytearray(f.read())
    old = bytearray(data)
    struct.pack_into("<H", old, 0, 5100)
    long_ = bytearray(data)
    start = struct.unpack_from("<I", long_, 2)[0]
    struct.pack_into("<I", long_, 6, start + 25 * 3600 + 61)
    files = {"old": os.path.join(folder, "old.vl"), "long": os.path.join(folder, "long.vl")}
    for name, body in (("old", old), ("long", long_)):
        with open(files[name], "wb") as f:
            f.write(body)
    return files


def clock_seconds(text):
    h, m, s = (int(x) for x in text.split(":"))
    return h * 3600 + m * 60 + s


def player_states(journal):
    """(clock seconds, thumb x, bar width) of each playerstate line."""
    out = []
    for line in journal.values("playerstate"):
        m = re.search(r"clock (\d+:\d+:\d+) thumb (-?\d+) bar (\d+)", line)
        out.append((clock_seconds(m.group(1)), int(m.group(2)), int(m.group(3))) if m else None)
    return out


def records_of(data):
    """The data records (code, offset, body) between the head and the index."""
    index = struct.unpack_from("<I", data, 10)[0]
    at, out = 16, []
    while at + 10 <= index:
        _, code, length = struct.unpack_from("<IHI", data, at)
        out.append((code, at, data[at + 10:at + 10 + length]))
        at += 10 + length
    return out, index


def rooms_of(text):
    return {m.group(2): int(m.group(1)) for m in re.finditer(r"room (\d+) opened by client \d+: type \d+, code (\S+),", text)}


def run_page(bin_dir, folder, env, journal, steps, work, name):
    script_file = os.path.join(work, f"{name}-script.txt")
    with open(script_file, "w") as f:
        f.write("\n".join(steps) + "\n")
    return subprocess.Popen([rig.WINE, os.path.join(bin_dir, "RoomPage.exe"), rig.windows_path(folder),
                             rig.windows_path(journal), "@" + rig.windows_path(script_file)],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    args, _, prefix, work = rig.driver_arguments("record-playback")
    sync = os.path.join(work, "sync")
    save = os.path.join(work, "save")
    os.makedirs(save)
    folder = rig.program_folder(args.program, os.path.join(work, "a"))
    env = rig.wine_env(prefix)
    server_log = os.path.join(work, "server.log")
    journal = os.path.join(work, "record.txt")
    play_journal = os.path.join(work, "play.txt")
    start_journal = os.path.join(work, "start.txt")
    server = page = player = starter = None
    failures = []
    check = rig.check
    try:
        server, port = rig.start_server(args.bin, env, server_log, ["--rooms"])
        if port is None:
            return rig.report("record_playback", ["the stand-in server started listening"], [])
        # The skin goes into the recording; the player plays with it ("skinplay"), position bar
        # included.
        os.makedirs(os.path.join(folder, "skin"), exist_ok=True)
        make_skin.gif(os.path.join(folder, "skin", "back_PlayerPos_Bar.gif"), BAR_WIDTH, 20,
                      [(0x20, 0x40, 0x60), (0x80, 0xA0, 0xC0)], lambda x, y: int(8 <= y <= 12))
        page = run_page(args.bin, folder, env, journal, record_script(port, sync, save), work, "record")
        deadline = time.monotonic() + rig.PAGE_SECONDS
        rig.serve_commands(server, server_log, sync, COMMANDS, page, deadline,
                           lambda command, text: command.format(r1=rooms_of(text).get("R-1", -1)))
        try:
            page.wait(timeout=max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            page.kill()
        heard_before = len(rig.ServerOutput(open(server_log).read()).packets)

        rec = os.path.join(save, "rec.vl")
        if os.path.exists(rec):
            player = run_page(args.bin, folder, env, play_journal, play_script(rec), work, "play")
            try:
                player.wait(timeout=rig.PAGE_SECONDS)
            except subprocess.TimeoutExpired:
                player.kill()
            server_after = rig.ServerOutput(open(server_log).read()).packets[heard_before:]
            check(failures, not server_after, f"the server hears nothing from the player: {server_after}")
            starter = run_page(args.bin, folder, env, start_journal, start_script(work, start_files(rec, work)),
                               work, "start")
            try:
                starter.wait(timeout=rig.PAGE_SECONDS * 2)
            except subprocess.TimeoutExpired:
                starter.kill()
    finally:
        if server:
            server.stdin.close()
            server.wait(timeout=15)
        for p in (page, player, starter):
            if p and p.poll() is None:
                p.kill()

    j = rig.Journal(journal)
    check(failures, not j.values("failed"), f"the recording page's steps all ran: {j.values('failed')}")
    rec = os.path.join(save, "rec.vl")
    check(failures, os.path.exists(rec), "rec.vl is in the save folder")
    if os.path.exists(rec):
        with open(rec, "rb") as f:
            data = f.read()
        version, start, end, index = struct.unpack_from("<HIII", data, 0)
        check(failures, version >= 5724, f"the head's version reads as today's layout: {version}")
        check(failures, end >= start and index > 16, f"end time and index offset written: {start} {end} {index}")
        records, index = records_of(data)
        codes = [c for c, _, _ in records if c not in (3010, 3011)]
        check(failures, codes[:2] == [3012, 301], f"the snapshot opens with the product name and the room: {codes[:6]}")
        check(failures, records and records[0][0] != 0 and records[-1][0] == 0, "the data ends with the closing record")
        names = [b[:64].decode("utf-16-le").rstrip("\0") for c, _, b in records if c == 3012]
        check(failures, names[:1] == ["Velmora"], f"the product name is the application's: {names}")
        joins = [struct.unpack_from("<H", b, 12)[0] for c, _, b in records if c == 323]
        check(failures, len(joins) >= 2, f"the participants' records are in the file: {joins}")
        tail = data[len(data) - 12:]
        check(failures, (len(data) - index) % 12 == 0 and struct.unpack_from("<H", tail, 8)[0] == 0,
              "the index ends with the closing record")
    p = rig.Journal(play_journal)
    check(failures, not p.values("failed"), f"the player's steps all ran: {p.values('failed')}")
    shown = p.values("player")
    check(failures, shown and shown[0].startswith("rec 00:00:"), f"the player shows rec and the length: {shown}")
    check(failures, "2" in p.values("rows"), f"the played room shows the participant: {p.values('rows')}")
    check(failures, p.values("box", "yes "), "the end of the playback is shown")
    states = player_states(p)
    check(failures, len(states) == 5 and None not in states, f"the player's states were read: {states}")
    if len(states) == 5 and None not in states:
        check(failures, states[1][0] < states[0][0], f"Left on the player puts the room clock back: {states}")
        check(failures, states[3][0] < states[2][0],
              f"Left on the clicked thumb puts the room clock back too: {states}")
        check(failures, states[4][1] > states[3][1], f"Right moves the thumb toward the end: {states}")
        check(failures, states[0][2] == BAR_WIDTH, f"the player's skin bar sizes the position bar: {states}")
    sizes = [int(v) for v in p.values("logsize")]
    check(failures, len(sizes) == 2 and sizes[0] == sizes[1], f"the player writes no log while it plays: {sizes}")
    st = rig.Journal(start_journal)
    check(failures, not st.values("failed"), f"the player starts' steps all ran: {st.values('failed')}")
    starts = st.values("playerstate")
    check(failures, len(starts) == 3, f"three player starts were read: {starts}")
    if len(starts) == 3:
        check(failures, starts[0].startswith("player visible frame shown"),
              f"the player word shows the player and its room: {starts[0]}")
        check(failures, starts[1].startswith("player visible"), f"a missing file leaves the player shown: {starts[1]}")
        check(failures, starts[2].startswith("player visible frame zoomed"),
              f"a room left maximised opens maximised: {starts[2]}")
    check(failures, st.values("box", "yes " + READ_FAIL) and st.values("box", "yes " + OLD_VERSION),
          f"a missing file and a too old one show their texts: {st.values('box')}")
    check(failures, st.values("player", "long 25:"), f"a recording of 25 hours shows 25 hours: {st.values('player')}")
    return rig.report("record_playback", failures, [("recording page", j.text()), ("player page", p.text()),
                                                    ("player starts", st.text())])


if __name__ == "__main__":
    sys.exit(main())
