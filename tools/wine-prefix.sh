#!/usr/bin/env bash
# Creates a Wine prefix of the project once (build/wine unless named): 64-bit, no Mono or Gecko
# prompts, and Wine's null graphics driver so windows, dialogs and GDI work without a display.
# Run under tools/wine32.sh, the same prefix is a wow64 one whose 32-bit side works too.
#   tools/wine-prefix.sh [PREFIX]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
export WINEPREFIX=${1:-$build/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stamp=$WINEPREFIX/.velmora-ready
[ -f "$stamp" ] && exit 0
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
/usr/bin/wineserver -w
touch "$stamp"
