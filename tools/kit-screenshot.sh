#!/usr/bin/env bash
# Shows the control kit's gallery window (one of each skinned control) under Xvfb with Wine's
# X11 driver and saves it as build/kit-screenshot.png, for whoever changes the kit to look at.
# The picture is committed nowhere.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
"$top/tools/wine-prefix.sh"
bin=$build/x86_64/bin
[ -x "$bin/kit_gallery.exe" ] || { echo "kit-screenshot: build first (make build)" >&2; exit 1; }
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
bmp=$build/kit-screenshot.bmp
png=$build/kit-screenshot.png
rm -f "$bmp" "$png"
cd "$bin"
# The prefix runs the null driver for the tests; the gallery needs a real (virtual) screen.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    /usr/lib/wine/wine64 reg add "HKCU\Software\Wine\Drivers" /v Graphics /d x11 /f >/dev/null
    status=0
    /usr/lib/wine/wine64 kit_gallery.exe "$(/usr/lib/wine/wine64 winepath -w "$0" 2>/dev/null)" || status=$?
    /usr/lib/wine/wine64 reg add "HKCU\Software\Wine\Drivers" /v Graphics /d null /f >/dev/null
    /usr/bin/wineserver -k || true
    exit $status' "$bmp"
python3 "$top/tools/bmp2png.py" "$bmp" "$png"
rm -f "$bmp"
echo "kit-screenshot: $png"
