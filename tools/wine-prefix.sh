#!/usr/bin/env bash
# Creates the project's Wine prefix under build/wine once: 64-bit, no Mono or Gecko prompts,
# and Wine's null graphics driver so windows, dialogs and GDI work without a display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stamp=$WINEPREFIX/.velmora-ready
[ -f "$stamp" ] && exit 0
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
/usr/bin/wineserver -w
touch "$stamp"
