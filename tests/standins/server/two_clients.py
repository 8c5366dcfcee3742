#!/usr/bin/env python3
"""Two real clients meet on the stand-in server: ConfServer.exe with rooms, and two page
programs (RoomPage.exe), each starting its own Velmora.exe in its own Wine prefix (the
single-instance mutex and the registry belong to a prefix): the first in the tests' prefix
(build/wine, or $WINEPREFIX), the second in build/wine-b with a wineserver of its own, made
on first use and ended at the end. The pages follow their scripts, stepping with each other
through files; then the pages' journals and the packets the server printed are checked.

The checks are those of a room entered and left, with a chat line typed by each shown to the
other (460 from both): A opens (260, 470, 300 with type, code,
title and creator), both pages hear 321, B finds the room by code (326) and joins (320), both room frames exist, each closes
its room with the control window's close button and OK (330), B first: A is sent 332, each page hears
330 with 210, "Logout_State" goes 1 then 0, "Room_Position" is written, no room window is left,
and the room closes (110); all within the 30 s the client waits for a room.
And those of the participants: each room frame is shown with no intro picture over it, each
participant list holds two rows (read from the list control); when B leaves, A's list drops to
one row and A's log has the quit with "TotCount:1"; A's page hears the room close (110).
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/bin/wineserver"
PROGRAM_FILES = ["Velmora.exe", "Dialex_Eng.dll", "BLVideoU.ocx", "BLBoardU.ocx", "WBSignalDll.dll", "VOBrenlo.dll"]
ROOM_CODE = "R-1"
ROOM_TITLE = "Weekly review"
ROOM_TYPE = 2
PAGE_SECONDS = 50  # the most both pages may take together
A_SAYS, B_SAYS = "hello from Amy", "hello from Ben"
CHAT_OUTPUT = 1017  # the room chat's output


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_env(prefix):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d")
    return env


def prepare_prefix(prefix):
    """A prefix of its own, made once: 64-bit, Wine's null graphics driver."""
    stamp = os.path.join(prefix, ".velmora-ready")
    if os.path.exists(stamp):
        return
    os.makedirs(prefix, exist_ok=True)
    env = wine_env(prefix)
    subprocess.run([WINE, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([WINE, "reg", "add", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics", "/d", "null", "/f"],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    subprocess.run([WINESERVER, "-w"], env=env)
    open(stamp, "w").close()


def scripts(port, sync):
    def flag(name):
        return windows_path(os.path.join(sync, name))

    # A opens once B is in the lobby, so that B hears the opening (303).
    # Both see the room ready and each other in the list; each types a chat line the other's
    # chat shows; B leaves first, A sees its list drop to one row; then A leaves, the room
    # closes and A's page hears it.
    a = [f"login|{port}|amy|Amy Adams", "wait|event|242", f"await|{flag('b-ready')}",
         f"open|{ROOM_TYPE}|{ROOM_CODE}|{ROOM_TITLE}|", "wait|event|321", f"windows|{ROOM_TITLE}",
         f"visible|{ROOM_TITLE}", "splash", f"touch|{flag('a-in')}", f"await|{flag('b-in')}", "rows|2",
         f"type|{A_SAYS}", f"touch|{flag('a-two')}", f"item|{CHAT_OUTPUT}|Ben Brook > {B_SAYS}",
         f"await|{flag('b-out')}", "rows|1", "close", "wait|event|330",
         "wait|record|110", "windows", f"touch|{flag('a-out')}", "logout"]
    b = [f"login|{port}|ben|Ben Brook", "wait|event|242", f"touch|{flag('b-ready')}",
         f"wait|record|303|{ROOM_CODE}", f"joincode|{ROOM_CODE}", "wait|event|326", f"joinroom|{ROOM_CODE}",
         "wait|event|321", f"windows|{ROOM_TITLE}", f"visible|{ROOM_TITLE}", "splash", "rows|2",
         f"touch|{flag('b-in')}", f"await|{flag('a-two')}", f"item|{CHAT_OUTPUT}|Amy Adams > {A_SAYS}",
         f"type|{B_SAYS}", f"item|{CHAT_OUTPUT}|Ben Brook > {B_SAYS}", "close", "wait|event|330", "windows",
         f"touch|{flag('b-out')}", f"await|{flag('a-out')}", "logout"]
    return a, b


class Journal:
    """A page's journal: '<ms> <kind> <rest>' lines."""

    def __init__(self, path):
        self.lines = []
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    ms, _, rest = line.rstrip("\n").partition(" ")
                    kind, _, value = rest.partition(" ")
                    self.lines.append((int(ms) if ms.isdigit() else 0, kind, value))

    def values(self, kind, prefix=""):
        return [v for _, k, v in self.lines if k == kind and v.startswith(prefix)]

    def events(self, code):
        return [int(v.split(" ")[1]) for v in self.values("event", f"{code} ")]

    def after_step(self, step):
        """The lines after the first 'step <step>' line."""
        for i, (_, k, v) in enumerate(self.lines):
            if k == "step" and v == step:
                return Journal.of(self.lines[i + 1:])
        return Journal.of([])

    @staticmethod
    def of(lines):
        j = Journal("")
        j.lines = lines
        return j

    def text(self):
        return "\n".join(f"    {ms} {k} {v}" for ms, k, v in self.lines)


class ServerOutput:
    PACKET = re.compile(r"^(recv|send) client (\d+) code (\d+) extra (\d+) body (\d+)")

    def __init__(self, text):
        self.text = text
        self.packets = []  # (direction, client, code, extra, size)
        for line in text.splitlines():
            m = self.PACKET.match(line)
            if m:
                self.packets.append((m.group(1), int(m.group(2)), int(m.group(3)), int(m.group(4)), int(m.group(5))))

    def clients_of(self, code):
        return sorted({c for d, c, k, _, _ in self.packets if d == "recv" and k == code})

    def codes(self, direction, client):
        return [k for d, c, k, _, _ in self.packets if d == direction and c == client]


def start_server(bin_dir, env, log_path, options):
    """ConfServer.exe with rooms on a free port, its output into the log and its input a pipe
    (the server ends when its input ends); the process and its port (None when it did not
    start listening within 30 s)."""
    with open(log_path, "w") as out:
        server = subprocess.Popen([WINE, "ConfServer.exe", "0", "0"] + options, cwd=bin_dir, env=env,
                                  stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT, text=True)
    port = None
    deadline = time.monotonic() + 30
    while port is None and time.monotonic() < deadline and server.poll() is None:
        with open(log_path) as f:
            m = re.search(r"ConfServer: listening on 127\.0\.0\.1:(\d+).*with rooms", f.read())
        port = m.group(1) if m else None
        time.sleep(0.05)
    return server, port


def start_page(bin_dir, env, folder, journal, work, steps):
    """RoomPage.exe on the steps (written to a script file in the work folder), starting the
    client in the folder; the page's process and the deadline of its run."""
    script_file = os.path.join(work, "page.txt")
    with open(script_file, "w") as f:
        f.write("\n".join(steps) + "\n")
    page = subprocess.Popen([WINE, os.path.join(bin_dir, "RoomPage.exe"), windows_path(folder), windows_path(journal),
                             "@" + windows_path(script_file)],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return page, time.monotonic() + PAGE_SECONDS


def end_run(server, page, deadline):
    """Gives the page until the deadline to end (then ends it), and ends the server by closing its
    input."""
    if page:
        try:
            page.wait(timeout=max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            page.kill()
    if server:
        server.stdin.close()
        server.wait(timeout=15)


def client_log(folder):
    """The client's log files of one program folder, joined."""
    text = ""
    for path in glob.glob(os.path.join(folder, "Log", "*.log")):
        with open(path, encoding="latin-1") as f:
            text += f.read()
    return text


def serve_commands(server, server_log, sync, commands, page, deadline, fill):
    """Writes each server command when the page asks for it (file "q-<n>" in sync), waits until
    the server has carried it out (or refused it), and answers with "d-<n>". `fill` turns the
    command into the line written, from the server's output so far."""
    def server_text():
        with open(server_log) as f:
            return f.read()

    for n, command in enumerate(commands):
        asked = os.path.join(sync, f"q-{n}")
        while not os.path.exists(asked) and page.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.exists(asked):
            break
        line = fill(command, server_text())
        server.stdin.write(line + "\n")
        server.stdin.flush()
        while f"ConfServer: ok {line}" not in server_text() and time.monotonic() < deadline:
            if f"ConfServer: refused {line}" in server_text():
                break
            time.sleep(0.05)
        open(os.path.join(sync, f"d-{n}"), "w").close()


def report(name, failures, sections):
    """Prints the result of a driver: each failure, then the named texts that explain it; the
    exit code."""
    if failures:
        print(f"{name}: FAILED")
        for f in failures:
            print("  - " + f)
        for title, text in sections:
            print(f"  {title}:\n{text}")
        return 1
    print(f"{name}: all checks hold")
    return 0


def check(failures, condition, what):
    if not condition:
        failures.append(what)


def check_room_entered(failures, server, a, b):
    """A room opened, joined and left by two clients."""
    logins = server.clients_of(200)
    check(failures, len(logins) == 2, f"two clients log in (logins from {logins})")
    # Clients are numbered in the order they connect, and either may connect first (one of them
    # may run under an emulator): A is the one that opened the room.
    opener = re.search(r"room \d+ opened by client (\d+)", server.text)
    ca = int(opener.group(1)) if opener else (logins + [0])[0]
    cb = next((c for c in logins if c != ca), 0)
    sent_a = server.codes("recv", ca)
    order = [c for c in sent_a if c in (260, 470, 300)]
    check(failures, order[:3] == [260, 470, 300], f"A sends 260, then 470 and 300: {order}")
    opened = re.search(r"room (\d+) opened by client (\d+): type (\d+), code (.*), title (.*), creator (.*)",
                       server.text)
    check(failures, opened is not None, "the server opens a room")
    room = int(opened.group(1)) if opened else -1
    if opened:
        check(failures, (int(opened.group(2)), int(opened.group(3)), opened.group(4), opened.group(5),
                         opened.group(6)) == (ca, ROOM_TYPE, ROOM_CODE, ROOM_TITLE, "amy"),
              f"the open carries A, type, code, title and creator: {opened.group(0)}")
    check(failures, a.events(321) == [room], f"page A hears 321 with the room: {a.events(321)}")
    check(failures, [v for v in b.values("record", "303 ") if ROOM_CODE in v], "page B sees the room opened (303)")
    check(failures, b.events(326) == [room], f"B's join by code finds the room (326): {b.events(326)}")
    check(failures, server.clients_of(320) == [cb], "B joins (320)")
    check(failures, b.events(321) == [room], f"page B hears 321: {b.events(321)}")
    for name, page in (("A", a), ("B", b)):
        inside = page.after_step("wait|event|321")
        check(failures, [v for v in inside.values("window") if " roomctrl " in v],
              f"page {name}: the room control window exists in the room")
        check(failures, [v for v in inside.values("window") if ROOM_TITLE in v],
              f"page {name}: the room frame carries the title")
        left = page.after_step("close")
        check(failures, page.events(330) == [210], f"page {name} hears the room left with 210: {page.events(330)}")
        states = [v for v in left.values("registry", "Logout_State")]
        check(failures, states[:2] == ["Logout_State 1", "Logout_State 0"],
              f"page {name}: \"Logout_State\" goes 1 then 0: {states}")
        check(failures, left.values("registry", "Room_Position"), f"page {name}: \"Room_Position\" is written")
        after = page.after_step("wait|event|330")
        check(failures, not [v for v in after.values("window") if " roomctrl " in v],
              f"page {name}: no room window remains")
        check(failures, not page.values("failed"), f"page {name}'s steps all ran: {page.values('failed')}")
        logged_in = [ms for ms, k, v in page.lines if k == "event" and v.startswith("242 ")]
        left_at = [ms for ms, k, v in page.lines if k == "event" and v.startswith("330 ")]
        if logged_in and left_at:
            check(failures, left_at[0] - logged_in[0] < 30000, f"page {name}: in and out within 30 s")
    check(failures, server.clients_of(460) == sorted([ca, cb]), f"each client's chat line reaches the server (460): "
          f"{server.clients_of(460)}")
    for name, page, other in (("A", a, "Ben Brook > " + B_SAYS), ("B", b, "Amy Adams > " + A_SAYS)):
        seen = page.after_step(f"item|{CHAT_OUTPUT}|{other}").values("item")
        check(failures, seen[:1] and seen[0].startswith(f"{CHAT_OUTPUT} yes"),
              f"page {name}: the other's chat line shows in the room chat: {seen[:1]}")
    check(failures, server.clients_of(330) == sorted([ca, cb]), f"each client quits (330): {server.clients_of(330)}")
    check(failures, 332 in server.codes("send", ca), "A is told that B left (332)")
    check(failures, f"room {room} closed" in server.text, "the empty room closes")
    check(failures, 110 in server.codes("send", ca) or 110 in server.codes("send", cb), "110 goes out")


def check_participants(failures, a, b, room, log_a):
    """Each sees the room shown and the other in its list; A sees B go; A's page hears the close."""
    for name, page in (("A", a), ("B", b)):
        check(failures, page.values("visible", "yes "), f"page {name}: the room frame is shown")
        check(failures, page.values("splash") == ["0"], f"page {name}: no intro picture over the room: "
              f"{page.values('splash')}")
        check(failures, "2" in page.values("rows"), f"page {name}: the list holds both: {page.values('rows')}")
    check(failures, a.values("rows")[-1:] == ["1"], f"page A: the list drops to one row: {a.values('rows')}")
    check(failures, re.search(r"\[INFO_CONF_QUIT\] ID:ben, Name:Ben Brook, CH:1, TotCount:1", log_a),
          "A's log has B's quit with one left")
    check(failures, [v for v in a.values("record", "110 ") if v == f"110 {room}"],
          f"page A hears the room closed (110): {a.values('record', '110 ')}")


def driver_arguments(work_name):
    """The drivers' command line (--bin, --build; --program the folder the client comes from,
    --bin's by default, with --tag naming its run), their tests' prefix and a fresh work folder
    below the build folder with its empty "sync" folder."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--program")
    parser.add_argument("--tag")
    args = parser.parse_args()
    args.program = args.program or args.bin
    build = os.path.abspath(args.build)
    work = os.path.join(build, work_name + (f"-{args.tag}" if args.tag else ""))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "sync"))
    return args, build, os.environ.get("WINEPREFIX") or os.path.join(build, "wine"), work


def program_folder(bin_dir, folder):
    """A program folder of its own for one client: the client and what it loads beside it."""
    os.makedirs(folder)
    for f in PROGRAM_FILES:
        shutil.copy(os.path.join(bin_dir, f), folder)
    return folder


def main():
    args, build, prefix_a, work = driver_arguments("two-clients")
    prefix_b = os.path.join(build, "wine-b")
    sync = os.path.join(work, "sync")
    # A's client comes from the program folder under test, B's is always the 64-bit one: with the
    # 32-bit program folder, clients of both widths meet in the room.
    folders = {name: program_folder(source, os.path.join(work, name))
               for name, source in (("a", args.program), ("b", args.bin))}

    started = time.monotonic()
    prepare_prefix(prefix_b)
    env_a, env_b = wine_env(prefix_a), wine_env(prefix_b)
    subprocess.run([WINESERVER, "-p"], env=env_b, check=True)
    server_log = os.path.join(work, "server.log")
    server = None
    pages = []
    try:
        server, port = start_server(args.bin, env_a, server_log, ["--lobby", "--rooms"])
        if port is None:
            print("two_clients: the stand-in server did not start listening")
            return 1
        script_a, script_b = scripts(port, sync)
        for name, env, script in (("a", env_a, script_a), ("b", env_b, script_b)):
            script_file = os.path.join(work, f"page-{name}.txt")
            with open(script_file, "w") as f:
                f.write("\n".join(script) + "\n")
            pages.append(subprocess.Popen(
                [WINE, os.path.join(args.bin, "RoomPage.exe"), windows_path(folders[name]),
                 windows_path(os.path.join(work, f"journal-{name}.txt")), "@" + windows_path(script_file)],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + PAGE_SECONDS
        for page in pages:
            try:
                page.wait(timeout=max(1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                page.kill()
    finally:
        if server:
            server.communicate(timeout=15)  # the server ends when its input ends
        for page in pages:
            if page.poll() is None:
                page.kill()
        subprocess.run([WINESERVER, "-k"], env=env_b, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    with open(server_log) as f:
        output = ServerOutput(f.read())
    a = Journal(os.path.join(work, "journal-a.txt"))
    b = Journal(os.path.join(work, "journal-b.txt"))
    failures = []
    check_room_entered(failures, output, a, b)
    opened = re.search(r"room (\d+) opened", output.text)
    log_a = client_log(folders["a"])
    check_participants(failures, a, b, int(opened.group(1)) if opened else -1, log_a)
    elapsed = time.monotonic() - started
    print(f"two_clients: room entered, "
          f"{len(output.packets)} packets, {elapsed:.1f} s")
    return report("two_clients", failures, [("page A", a.text()), ("page B", b.text()),
                                            ("server", "\n".join("    " + l for l in output.text.splitlines()[:200]))])


if __name__ == "__main__":
    sys.exit(main())
