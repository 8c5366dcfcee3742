#!/usr/bin/env python3
"""The 32-bit web control starts the 32-bit client: run under tools/wine32.sh in the 32-bit run's
wow64 prefix. A program folder of its own gets the 32-bit client; the 32-bit BLWebManager.ocx is
registered with the 32-bit regsvr32 (syswow64); the stand-in server (64-bit, with its lobby) listens on
a free port; the 32-bit page program (WebControlHost.exe, from the 32-bit tree's testbin folder)
creates the control by class id, logs in through it and waits for the page's events; at the end
the control is unregistered the same way.

Checked from outside: the server hears the login (200) from the client, the page's journal has
the login complete (event 8 with 1) and the lobby's users (event 6), the client it found is the
folder's Velmora.exe and runs 32-bit, and it ends (exit 0) when the page goes away.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "standins", "server"))
import two_clients as rig  # noqa: E402

REGSVR32 = "C:\\windows\\syswow64\\regsvr32.exe"
LOGIN_COMPLETE, ONLINE_USER = 8, 6


def main():
    args, build, prefix, work = rig.driver_arguments("web-control-32")
    host = os.path.join(os.path.dirname(os.path.abspath(args.program)), "testbin", "WebControlHost.exe")
    folder = rig.program_folder(args.program, os.path.join(work, "program"))
    control = os.path.join(args.program, "BLWebManager.ocx")
    env = rig.wine_env(prefix)
    server_log = os.path.join(work, "server.log")
    journal_path = os.path.join(work, "journal.txt")
    failures = []
    check = rig.check
    server = None
    started = time.monotonic()

    def regsvr32(*flags):
        return subprocess.run([rig.WINE, REGSVR32, *flags, "/s", rig.windows_path(control)], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120).returncode

    try:
        check(failures, regsvr32() == 0, "the 32-bit regsvr32 registers the 32-bit control")
        server, port = rig.start_server(args.bin, env, server_log, ["--lobby", "--rooms"])
        if port is None:
            return rig.report("web_control_32", ["the stand-in server started listening"], [])
        page = subprocess.run([rig.WINE, host, port, rig.windows_path(os.path.join(folder, "Velmora.exe")),
                               rig.windows_path(journal_path)], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=240)
        check(failures, page.returncode == 0, f"the page program's steps all ran (exit {page.returncode})")
    finally:
        if server:
            server.stdin.close()
            server.wait(timeout=15)
        regsvr32("/u")

    with open(server_log) as f:
        output = rig.ServerOutput(f.read())
    lines = open(journal_path, encoding="utf-8").read().splitlines() if os.path.exists(journal_path) else []
    values = [line.split(" ", 1) + [""] for line in lines]
    seen = {}
    for kind, rest, *_ in values:
        seen.setdefault(kind, []).append(rest)
    check(failures, output.clients_of(200), "the server hears the client's login (200)")
    check(failures, not seen.get("failed"), f"no step of the page failed: {seen.get('failed')}")
    clients = seen.get("client", [])
    check(failures, clients and clients[0].lower() == rig.windows_path(os.path.join(folder, "Velmora.exe")).lower(),
          f"the control started the folder's client: {clients}")
    check(failures, seen.get("width") == ["32"], f"the client runs 32-bit: {seen.get('width')}")
    events = seen.get("event", [])
    check(failures, f"{LOGIN_COMPLETE} 1" in events, f"the page hears the login complete: {events}")
    check(failures, [e for e in events if e.startswith(f"{ONLINE_USER} ")], "the page hears the lobby's users")
    check(failures, seen.get("state") == ["1"], f"the control answers the login state 1: {seen.get('state')}")
    check(failures, seen.get("exit") == ["0"], f"the client ends with 0 when the page goes: {seen.get('exit')}")
    print(f"web_control_32: {len(output.packets)} packets, {time.monotonic() - started:.1f} s")
    return rig.report("web_control_32", failures, [("page", "\n".join("    " + line for line in lines)),
                                                   ("server", "\n".join("    " + line for line in
                                                                        output.text.splitlines()[:80]))])


if __name__ == "__main__":
    sys.exit(main())
