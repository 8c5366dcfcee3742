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
outside), takes the arrow keys through the player window's own message loop (one seek back,
one forward, each logged by the client) and plays to the end, showing the end text; the
server hears nothing from the player.
"""
import os
import re
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "standins", "server"))
import two_clients as rig  # noqa: E402

TITLE = "Recorded room"
COMMANDS = ["member {r1} cy Cy Tanaka", "leave {r1} 1"]
PLAY_END = "The recording has been played to its end."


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
    # The player opens the file itself; the room fills, then the arrow keys seek. The forward key
    # lands on the last second, and the playback ends there.
    return [f"play|{rig.windows_path(path)}", "player|rec", "rows|2", "sleep|1500", "key|left", "sleep|1500",
            "key|right", f"box|{PLAY_END}", "kill"]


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
    server = page = player = None
    failures = []
    check = rig.check
    try:
        server, port = rig.start_server(args.bin, env, server_log, ["--rooms"])
        if port is None:
            return rig.report("record_playback", ["the stand-in server started listening"], [])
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
    finally:
        if server:
            server.stdin.close()
            server.wait(timeout=15)
        for p in (page, player):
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
    logs = rig.client_log(folder)
    seeks = re.findall(r"\[PLAY\] seek (forward|backward) to (\d+) s: (\d+) records replayed quietly", logs)
    check(failures, [s[0] for s in seeks] == ["backward", "forward"], f"the arrow keys seek back, then on: {seeks}")
    if len(seeks) == 2:
        check(failures, int(seeks[0][2]) > int(seeks[1][2]),
              f"back replays the records from the start, forward only the ones passed: {seeks}")
    return rig.report("record_playback", failures, [("recording page", j.text()), ("player page", p.text())])


if __name__ == "__main__":
    sys.exit(main())
