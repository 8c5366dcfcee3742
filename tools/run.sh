#!/usr/bin/env bash
# make run: starts the stand-in conference server with a small lobby on loopback and a window
# standing for the web page, which starts the client logged in to it as the web control would
# (the login text naming the page's window on the client's command line) and lists the lobby as
# the client reports it. Runs for a while (VELMORA_RUN_SECONDS, default 10), saves a picture of
# the screen as build/run-screenshot.png, and says what the server and the page saw and where
# the client's log is. On a machine without a display it all runs under Xvfb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
bin=$build/x86_64/bin
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
seconds=${VELMORA_RUN_SECONDS:-10}
# 0: the server takes a free port and names it in its first line.
port=${VELMORA_RUN_PORT:-0}
serverlog=$build/run-server.log
pagelog=$build/run-page.log
bmp=$build/run-screenshot.bmp
png=$build/run-screenshot.png

inner() {
    cd "$bin"
    /usr/lib/wine/wine64 ConfServer.exe "$port" $((seconds + 5)) --lobby >"$serverlog" 2>&1 &
    local server=$!
    # Wait for the server's first line, which names the port it listens on.
    local listening="" tries=0
    while [ -z "$listening" ] && [ $tries -lt 300 ] && kill -0 "$server" 2>/dev/null; do
        listening=$(sed -n 's/^ConfServer: listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$serverlog" | head -1)
        [ -n "$listening" ] || sleep 0.1
        tries=$((tries + 1))
    done
    if [ -z "$listening" ]; then
        echo "run: the stand-in server did not start listening" >&2
        /usr/bin/wineserver -k || true
        return 1
    fi
    # The page's window starts the client with the login text that names it, and stays open
    # (a client whose page is gone logs out), listing what the client tells the page.
    /usr/lib/wine/wine64 PageWindow.exe "$listening" $((seconds + 4)) >"$pagelog" 2>&1 &
    local page=$!
    /usr/lib/wine/wine64 ScreenGrab.exe "$(/usr/lib/wine/wine64 winepath -w "$bmp" 2>/dev/null)" \
        $((seconds * 1000)) || true
    /usr/bin/wineserver -k || true
    wait "$page" || true
    wait "$server" || true
}

if [ "${1:-}" = "--inner" ]; then
    inner
    exit $?
fi

"$top/tools/wine-prefix.sh"
[ -x "$bin/Velmora.exe" ] && [ -x "$bin/ConfServer.exe" ] || { echo "run: build first (make build)" >&2; exit 1; }
rm -f "$bmp" "$png" "$pagelog"
where="port $port"
[ "$port" = 0 ] && where="a free port"
echo "run: stand-in server with a lobby on 127.0.0.1 ($where), the client logged in to it, for ${seconds} s"
# The prefix runs the null driver for the tests; the client is shown on a real (virtual) screen.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null
# Not a first start: that would open the audio and video setup before the login.
/usr/lib/wine/wine64 reg add 'HKCU\Software\BrenloSoft\Common' /v AV_Setting /t REG_DWORD /d 1 /f >/dev/null
/usr/bin/wineserver -w
status=0
if [ -z "${DISPLAY:-}" ]; then
    timeout $((seconds + 60)) xvfb-run -a -s "-screen 0 1280x800x24" "$top/tools/run.sh" --inner || status=$?
else
    timeout $((seconds + 60)) "$top/tools/run.sh" --inner || status=$?
fi
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
/usr/bin/wineserver -w
if [ -f "$bmp" ]; then
    python3 "$top/tools/bmp2png.py" "$bmp" "$png" && rm -f "$bmp"
    echo "run: screenshot $png"
fi
echo "run: what the server saw ($serverlog):"
sed 's/^/  /' "$serverlog" | head -40
echo "run: what the page heard ($pagelog):"
sed 's/^/  /' "$pagelog" | head -40
log=$(ls -1t "$bin/Log/"*.log 2>/dev/null | head -1 || true)
echo "run: log folder $bin/Log"
if [ -n "$log" ]; then
    echo "run: log file $log; its last lines:"
    tail -n 8 "$log" | sed 's/^/  /'
fi
exit $status
