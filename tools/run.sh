#!/usr/bin/env bash
# Starts the client under Wine with a sample login command line, on Xvfb when there is no
# display, lets it run for a while and says where its log is.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
[ "${1:-}" = "--client" ] || "$top/tools/wine-prefix.sh"
bin=$build/x86_64/bin
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
seconds=${VELMORA_RUN_SECONDS:-8}
login="127.0.0.1,9000,demo,Demo User,demo-password,0,1,0,Dialex_Eng.dll"
[ "${1:-}" = "--client" ] || echo "run: starting Velmora.exe with a sample login for ${seconds} s"
cd "$bin"
run_client() {
    /usr/lib/wine/wine64 Velmora.exe "$login" &
    local pid=$!
    sleep "$seconds"
    /usr/bin/wineserver -k || true
    wait "$pid" || true
}
if [ "${1:-}" = "--client" ]; then
    run_client
    exit 0
fi
if [ -z "${DISPLAY:-}" ]; then
    # The prefix runs headless for tests; a real display needs the X11 driver while the client runs.
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null
    /usr/bin/wineserver -w
    xvfb-run -a -s "-screen 0 1280x800x24" "$top/tools/run.sh" --client
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
    /usr/bin/wineserver -w
else
    run_client
fi
log=$(ls -1t "$bin/Log/"*.log 2>/dev/null | head -1 || true)
echo "run: log folder $bin/Log"
if [ -n "$log" ]; then
    echo "run: log file $log; its last lines:"
    tail -n 5 "$log" | sed 's/^/  /'
fi
