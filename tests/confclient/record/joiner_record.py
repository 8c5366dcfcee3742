#!/usr/bin/env python3
"""A participant who joined a room records it, and the recording plays with its room.

Two real clients on the stand-in server, each in its own Wine prefix: A opens a room of a
given type and title; B, whose page has set the automatic recording (option 132
"1|rec.vl|0|65535") and the save folder, joins it by code, sees both in the list, and leaves.
Checked from outside: B's rec.vl opens with the product name and a conference record (301)
that carries the room's type and title (the room B joined, which the server never sent B as
an open's answer). Then B's player plays the file: the room control window shows the room's
title and the list holds both participants.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "standins", "server"))
import two_clients as rig  # noqa: E402
from record_playback import records_of, run_page  # noqa: E402

CODE = "J-1"
TITLE = "Joined room"
TYPE = 2


def scripts(port, sync, save):
    def flag(name):
        return rig.windows_path(os.path.join(sync, name))

    a = [f"login|{port}|amy|Amy Adams", "wait|event|242", f"await|{flag('b-ready')}", f"open|{TYPE}|{CODE}|{TITLE}|",
         "wait|event|321", f"visible|{TITLE}", f"await|{flag('b-out')}", "close", "wait|event|330", "logout"]
    b = [f"savepath|{rig.windows_path(save)}", f"login|{port}|ben|Ben Brook", "wait|event|242",
         "option|132|1|rec.vl|0|65535", f"touch|{flag('b-ready')}", f"wait|record|303|{CODE}", f"joincode|{CODE}",
         "wait|event|326", f"joinroom|{CODE}", "wait|event|321", f"visible|{TITLE}", "rows|2", "sleep|3000",
         "close", "wait|event|330", f"touch|{flag('b-out')}", "logout"]
    return a, b


def wait_all(pages, deadline):
    for page in pages:
        try:
            page.wait(timeout=max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            page.kill()


def main():
    args, build, prefix_a, work = rig.driver_arguments("joiner-record")
    prefix_b = os.path.join(build, "wine-b")
    sync = os.path.join(work, "sync")
    save = os.path.join(work, "save")
    os.makedirs(save)
    folders = {name: rig.program_folder(args.bin, os.path.join(work, name)) for name in ("a", "b")}
    rig.prepare_prefix(prefix_b)
    env_a, env_b = rig.wine_env(prefix_a), rig.wine_env(prefix_b)
    subprocess.run([rig.WINESERVER, "-p"], env=env_b, check=True)
    journals = {name: os.path.join(work, f"journal-{name}.txt") for name in ("a", "b", "play")}
    server = None
    pages = []
    failures = []
    check = rig.check
    try:
        server, port = rig.start_server(args.bin, env_a, os.path.join(work, "server.log"), ["--lobby", "--rooms"])
        if port is None:
            return rig.report("joiner_record", ["the stand-in server started listening"], [])
        script_a, script_b = scripts(port, sync, save)
        pages = [run_page(args.bin, folders["a"], env_a, journals["a"], script_a, work, "a"),
                 run_page(args.bin, folders["b"], env_b, journals["b"], script_b, work, "b")]
        wait_all(pages, time.monotonic() + rig.PAGE_SECONDS)
        rec = os.path.join(save, "rec.vl")
        if os.path.exists(rec):
            play = [f"play|{rig.windows_path(rec)}", "player|rec", f"title|{TITLE}", "rows|2", "kill"]
            pages.append(run_page(args.bin, folders["b"], env_b, journals["play"], play, work, "play"))
            wait_all(pages[2:], time.monotonic() + rig.PAGE_SECONDS)
    finally:
        if server:
            server.stdin.close()
            server.wait(timeout=15)
        for page in pages:
            if page.poll() is None:
                page.kill()
        subprocess.run([rig.WINESERVER, "-k"], env=env_b, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    a, b, p = (rig.Journal(journals[n]) for n in ("a", "b", "play"))
    for name, j in (("A", a), ("B", b)):
        check(failures, not j.values("failed"), f"page {name}'s steps all ran: {j.values('failed')}")
    rec = os.path.join(save, "rec.vl")
    check(failures, os.path.exists(rec), "B's rec.vl is in the save folder")
    if os.path.exists(rec):
        with open(rec, "rb") as f:
            records = [(code, body) for code, _, body in records_of(f.read())[0]]
        codes = [c for c, _ in records if c not in (3010, 3011)]
        check(failures, codes[:2] == [3012, 301], f"the snapshot opens with the product name and the room: {codes[:6]}")
        rooms = [body for c, body in records if c == 301]
        if rooms and len(rooms[0]) >= 674:
            room = rooms[0]
            title = room[418:418 + 256].decode("utf-16-le").split("\0")[0]
            check(failures, (room[14], title) == (TYPE, TITLE), f"the file's room has its type and title: "
                  f"{(room[14], title)}")
        else:
            check(failures, False, f"the file holds a whole conference record: {[len(r) for r in rooms]}")
    check(failures, not p.values("failed"), f"the player's steps all ran: {p.values('failed')}")
    check(failures, [t for t in p.values("title") if TITLE in t], f"the player shows the room's title: "
          f"{p.values('title')}")
    check(failures, "2" in p.values("rows"), f"the played room lists both: {p.values('rows')}")
    return rig.report("joiner_record", failures, [("page A", a.text()), ("page B", b.text()), ("player", p.text())])


if __name__ == "__main__":
    sys.exit(main())
