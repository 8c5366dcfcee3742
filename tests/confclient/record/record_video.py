#!/usr/bin/env python3
"""Video recordings of the real client, checked from outside.

First the client records a short room to rec.vl (option 132). Then a page logs it in to the
stand-in server again, whose options now make every room start the server's MP4 recording
(kind 2, rule "always"). The server answers the MP4 start (503) with 505; the client's MP4 writer
then grows a file in the temporary folder and streams it as 506 chunks. The page stops the
server recording from the room's menu (32901): the rest of the file goes out, then one 503 whose
value is bytes 36-39 of the chunks, and the temporary file is gone. Meanwhile Record writes a
conference file beside the server's MP4 and a typed MP4 name is refused (logged).

Second run: Velmora.exe started with rec.vl converts it to conv.mp4 from the player (Convert,
then the two file dialogs): the player minimises and the room's maximise and restore buttons are
disabled, conv.mp4 grows during the playback, and at the end it stays, the player is restored
and the buttons are enabled again.

Third run: the same with conv.wmv: the Windows Media writer does not start under Wine, the
failure text shows, nothing plays and no file is left.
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
FAILED_TEXT = "The recording could not be written."
PLAY_END = "The recording has been played to its end."
# Option word 24: the server records MP4, started in every room, of the main monitor (area 1,
# bits 18-21), so the writer is not one of the room frame.
MP4_KIND_ALWAYS = 2 | (5 << 4) | (1 << 18)
PROGRAM_FILES = rig.PROGRAM_FILES + ["BLLibrary10U.dll"]
RECORD = 1149  # the room control window's Record button


def record_script(port, save):
    """A short room recorded to rec.vl, the file the player converts."""
    return [f"savepath|{rig.windows_path(save)}", f"login|{port}|amy|Amy Adams", "wait|event|242",
            "option|132|1|rec.vl|0|65535", f"open|2|R-1|{TITLE}|", "wait|event|321", f"visible|{TITLE}",
            "sleep|2500", "close", "logout"]


def stream_script(port, save):
    # While the server's MP4 writer runs, Record writes a conference file beside it (and stops
    # it again); a typed MP4 name is refused, as one video recorder runs already.
    temp = "%TEMP%\\R-2.mp4"
    return [f"login|{port}|amy|Amy Adams", "wait|event|242", f"open|2|R-2|{TITLE}|", "wait|event|321",
            f"visible|{TITLE}", f"grows|{temp}", f"command|{RECORD}",
            f"filedialog|{rig.windows_path(os.path.join(save, 'srv.vl'))}", "sleep|1500", f"command|{RECORD}",
            "sleep|500", f"command|{RECORD}", f"filedialog|{rig.windows_path(os.path.join(save, 'x.mp4'))}",
            "sleep|1000", "command|32901", f"exists|{temp}|0", "sleep|1000", "close", "logout"]


def convert_script(rec, output):
    return [f"play|{rig.windows_path(rec)}", "player|rec", "playerclick|20040", f"filedialog|{rig.windows_path(rec)}",
            f"filedialog|{rig.windows_path(output)}"]


def mp4_steps(rec, output):
    return convert_script(rec, output) + ["iconic|1", "enabled|1410|0", "enabled|1411|0",
                                          f"grows|{rig.windows_path(output)}", f"box|{PLAY_END}", "iconic|0",
                                          "enabled|1410|1", "enabled|1411|1",
                                          f"exists|{rig.windows_path(output)}|1", "kill"]


def wmv_steps(rec, output):
    return convert_script(rec, output) + [f"box|{FAILED_TEXT}", "iconic|0", "enabled|1410|1", "sleep|1500",
                                          "kill"]


def run_page(bin_dir, folder, env, journal, steps, work, name):
    script_file = os.path.join(work, f"{name}-script.txt")
    with open(script_file, "w") as f:
        f.write("\n".join(steps) + "\n")
    page = subprocess.Popen([rig.WINE, os.path.join(bin_dir, "RoomPage.exe"), rig.windows_path(folder),
                             rig.windows_path(journal), "@" + rig.windows_path(script_file)],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        page.wait(timeout=rig.PAGE_SECONDS)
    except subprocess.TimeoutExpired:
        page.kill()
    return rig.Journal(journal)


def grew(journal):
    return [v for v in journal.values("grows") if int(v.split()[1]) > int(v.split()[0]) > 0]


def growing_mp4(path):
    """(id at byte 36, sound blocks) of the stand-in recorder's file, or None."""
    if not os.path.exists(path):
        return None
    data = open(path, "rb").read()
    if len(data) < 40 or data[4:8] != b"ftyp" or data[28:32] != b"vlrh":
        return None
    at, blocks = 40, 0
    while at + 8 <= len(data):
        size = struct.unpack_from(">I", data, at)[0]
        if size < 8 or at + size > len(data):
            break
        blocks += data[at + 4:at + 8] == b"soun"
        at += size
    return struct.unpack_from("<I", data, 36)[0], blocks


def main():
    args, _, prefix, work = rig.driver_arguments("record-video")
    save = os.path.join(work, "save")
    os.makedirs(save)
    rig.PROGRAM_FILES = PROGRAM_FILES
    folder = rig.program_folder(args.program, os.path.join(work, "a"))
    env = rig.wine_env(prefix)
    server_log = os.path.join(work, "server.log")
    failures = []
    check = rig.check
    server = None
    try:
        server, port = rig.start_server(args.bin, env, server_log, ["--rooms"])
        if port is None:
            return rig.report("record_video", ["the stand-in server started listening"], [])
        r = run_page(args.bin, folder, env, os.path.join(work, "record.txt"), record_script(port, save), work,
                     "record")
        # Later logins get rooms whose MP4 the server records.
        server.stdin.write(f"option 24 {MP4_KIND_ALWAYS}\n")
        server.stdin.flush()
        deadline = time.monotonic() + 10
        while f"ConfServer: ok option 24 {MP4_KIND_ALWAYS}" not in open(server_log).read():
            if time.monotonic() > deadline:
                return rig.report("record_video", ["the server takes the options"], [])
            time.sleep(0.05)
        j = run_page(args.bin, folder, env, os.path.join(work, "stream.txt"), stream_script(port, save), work, "stream")
    finally:
        if server:
            server.stdin.close()
            server.wait(timeout=15)

    out = rig.ServerOutput(open(server_log).read())
    check(failures, not r.values("failed"), f"the recording page's steps all ran: {r.values('failed')}")
    check(failures, not j.values("failed"), f"the streaming page's steps all ran: {j.values('failed')}")
    check(failures, grew(j), "the server recording's file grows in the temporary folder")
    check(failures, j.values("exists", "0 yes"), "the temporary file is gone after the stop")
    client = (out.clients_of(503) + [0])[0]
    received = [k for d, c, k, _, _ in out.packets if d == "recv" and c == client and k in (503, 506)]
    check(failures, received[:1] == [503] and received.count(503) == 2 and received[-1] == 503,
          f"the MP4 start, then chunks, then one stop: {received[:3]}...{received[-3:]}")
    check(failures, received.count(506) > 1, f"the growing file goes out in chunks: {received.count(506)}")
    sizes = [n for d, c, k, _, n in out.packets if d == "recv" and c == client and k == 506]
    check(failures, sizes and max(sizes) <= 1372, f"no chunk is above 1372 bytes: {max(sizes or [0])}")
    m = re.search(r"mp4 client \d+: (\d+) bytes in (\d+) chunks, value ([0-9a-f]+), bytes 36-39 ([0-9a-f]+)",
                  out.text)
    check(failures, m is not None, "the server has the whole upload at the stop")
    if m:
        check(failures, int(m.group(1)) == sum(sizes) and int(m.group(2)) == len(sizes),
              f"every chunk is in the upload: {m.group(0)}")
        check(failures, m.group(3) == m.group(4) and m.group(3) != "00000000",
              f"the stop carries bytes 36-39 of the file: {m.group(0)}")
    beside = os.path.join(save, "srv.vl")
    codes = []
    if os.path.exists(beside):
        data = open(beside, "rb").read()
        at, index = 16, struct.unpack_from("<I", data, 10)[0] if len(data) >= 16 else 0
        while at + 10 <= index:
            _, code, length = struct.unpack_from("<IHI", data, at)
            codes.append(code)
            at += 10 + length
    check(failures, [c for c in codes if c not in (3010, 3011)][:2] == [3012, 301],
          f"Record during the server's MP4 writes a conference file: {codes[:4]}")
    check(failures, not os.path.exists(os.path.join(save, "x.mp4")), "a second video recording is not started")
    check(failures, re.search(r"x\.mp4 \(mode \d\) refused: a video recording runs", rig.client_log(folder)),
          "the refused MP4 name is logged")
    rec = os.path.join(save, "rec.vl")
    check(failures, os.path.exists(rec), "the room was recorded to rec.vl")
    if not os.path.exists(rec):
        return rig.report("record_video", failures, [("recording page", r.text()), ("stream page", j.text())])

    mp4 = os.path.join(save, "conv.mp4")
    c = run_page(args.bin, folder, env, os.path.join(work, "convert.txt"), mp4_steps(rec, mp4), work, "convert")
    check(failures, not c.values("failed"), f"the conversion page's steps all ran: {c.values('failed')}")
    check(failures, grew(c), "conv.mp4 grows during the playback")
    made = growing_mp4(mp4)
    check(failures, made is not None and made[1] > 0, f"conv.mp4 stays with its sound: {made}")

    wmv = os.path.join(save, "conv.wmv")
    w = run_page(args.bin, folder, env, os.path.join(work, "wmv.txt"), wmv_steps(rec, wmv), work, "wmv")
    check(failures, not w.values("failed"), f"the WMV page's steps all ran: {w.values('failed')}")
    # The player writes no log: the failure is seen in its text and in the file not written.
    check(failures, not os.path.exists(wmv) or os.path.getsize(wmv) == 0, "no WMV file is written")
    return rig.report("record_video", failures, [("stream page", j.text()), ("convert page", c.text()),
                                                 ("wmv page", w.text())])


if __name__ == "__main__":
    sys.exit(main())
