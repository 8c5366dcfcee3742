#!/usr/bin/env bash
# Starts the client under Wine with a sample login command line, on Xvfb when there is no
# display, takes a screenshot and says where the log is.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
"$top/tools/wine-prefix.sh"
bin=$build/x86_64/bin
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
login="127.0.0.1,9000,demo,Demo User,secret,0,1,0,Dialex_Eng.dll"
echo "run: starting Velmora.exe \"$login\""
cd "$bin"
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        /usr/lib/wine/wine64 reg add "HKCU\Software\Wine\Drivers" /v Graphics /d x11 /f >/dev/null
        /usr/lib/wine/wine64 Velmora.exe "$0" & pid=$!
        sleep "${VELMORA_RUN_SECONDS:-8}"
        import -window root "$1" 2>/dev/null || xwd -root -silent > "${1%.png}.xwd" || true
        /usr/lib/wine/wine64 reg add "HKCU\Software\Wine\Drivers" /v Graphics /d null /f >/dev/null
        /usr/bin/wineserver -k; wait $pid || true' "$login" "$build/run-screenshot.png"
    echo "run: screenshot in $build/run-screenshot.png"
else
    /usr/lib/wine/wine64 Velmora.exe "$login" &
    sleep "${VELMORA_RUN_SECONDS:-8}"
fi
echo "run: log files in $bin/Log/"
ls -1 "$bin/Log/" 2>/dev/null | sed 's/^/  /' || true
