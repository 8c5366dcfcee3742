#!/usr/bin/env bash
# Runs its command where 32-bit Linux programs (32-bit Wine's loader and the 32-bit wineserver
# helpers) run under qemu-i386: in a private user and mount namespace whose own binfmt_misc mount
# registers qemu-i386 for i386 ELF files. Nothing is registered for the rest of the machine, so
# every other Wine prefix here starts its 32-bit helpers as it did before. Linux gives each user
# namespace a binfmt_misc of its own since 6.7.
#   tools/wine32.sh COMMAND [ARG...]
# Without WINEPREFIX the command gets the 32-bit run's prefix, build/wine32 (tools/wine32-prefix.sh
# makes it). Called again from inside, the command runs in the same namespace.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-${VELMORA_BUILD_DIR:-$here/../build}/wine32}
[ $# -gt 0 ] || { echo "usage: tools/wine32.sh COMMAND [ARG...]" >&2; exit 2; }
if [ -e /proc/sys/fs/binfmt_misc/velmora-i386 ]; then
    exec "$@"
fi

qemu=${VELMORA_QEMU_I386:-/usr/bin/qemu-i386}
[ -x "$qemu" ] || { echo "wine32: $qemu is missing (tools/setup.sh installs qemu-user from bookworm-backports)" >&2; exit 1; }
kernel=$(uname -r)
major=${kernel%%.*}
minor=${kernel#*.}
minor=${minor%%[!0-9]*}
if [ "$major" -lt 6 ] || { [ "$major" -eq 6 ] && [ "$minor" -lt 7 ]; }; then
    echo "wine32: Linux $kernel has one binfmt_misc for the whole machine (a user namespace gets its own" \
         "only from 6.7 on); the 32-bit run needs Linux 6.7 or later and registers nothing machine-wide" >&2
    exit 1
fi

# The i386 ELF magic and mask are those of Debian's qemu-user; flag F opens the interpreter now,
# so it is found whatever the command's mounts.
magic='\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
exec unshare --user --map-root-user --mount -- /bin/bash -c '
    set -e
    if ! mount -t binfmt_misc velmora-binfmt /proc/sys/fs/binfmt_misc 2>/dev/null; then
        echo "wine32: binfmt_misc cannot be mounted in a user namespace here (Linux 6.7 or later is needed)" >&2
        exit 1
    fi
    printf "%s" ":velmora-i386:M::$1:$2:$3:F" >/proc/sys/fs/binfmt_misc/register
    shift 3
    exec "$@"' wine32 "$magic" "$mask" "$qemu" "$@"
