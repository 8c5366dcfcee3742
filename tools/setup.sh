#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, and nothing that is already there.
# Idempotent; safe to run on every `make`.
set -euo pipefail

packages=(
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
    wine wine32:i386 wine64 xvfb xauth cmake make googletest
    g++ clang libgtest-dev libssl-dev libbenchmark-dev
    libgif-dev
    python3
    socat
    ffmpeg # ffprobe: the tests read the MP4 files the client makes
    libz-mingw-w64-dev dpkg-dev
)

# The web control reads zip files with minizip (unzip.c, ioapi.c, iowin32.c), which Debian
# ships only as part of zlib's source package; the build compiles it with the cross compilers.
zlib_source=${VELMORA_ZLIB_SOURCE:-/usr/local/src/velmora-zlib}
minizip_ready() {
    compgen -G "$zlib_source/zlib-*/contrib/minizip/iowin32.c" >/dev/null
}

# The 32-bit run needs qemu-user 10, from Debian's bookworm-backports suite (bookworm's own 7.2
# runs 32-bit Wine too slowly and crashes). The suite gets a sources entry of its own and a pin
# that takes qemu-user alone from it. Only the package is installed: its binfmt registration
# (qemu-user-binfmt, a recommendation) is not, since tools/wine32.sh registers qemu-i386 only in
# a namespace of its own.
backports_list=/etc/apt/sources.list.d/velmora-bookworm-backports.sources
backports_pin=/etc/apt/preferences.d/velmora-bookworm-backports
backports_entry='Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
backports_pins='Package: *
Pin: release n=bookworm-backports
Pin-Priority: -1

Package: qemu-user
Pin: release n=bookworm-backports
Pin-Priority: 990'
qemu_ready() {
    local version
    version=$(dpkg-query -W -f='${Status} ${Version}' qemu-user 2>/dev/null) || return 1
    [[ $version == "install ok installed "* ]] &&
        dpkg --compare-versions "${version##* }" ge 1:10
}
backports_ready() {
    [ "$(cat "$backports_list" 2>/dev/null)" = "$backports_entry" ] &&
        [ "$(cat "$backports_pin" 2>/dev/null)" = "$backports_pins" ]
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && minizip_ready && qemu_ready && backports_ready && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages (${missing[*]}), qemu-user 10 from bookworm-backports or" \
         "minizip's sources in $zlib_source; run as root to install them" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
updated=0
if [ ${#missing[@]} -gt 0 ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update -q
    updated=1
    apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

if ! backports_ready || ! qemu_ready; then
    printf '%s\n' "$backports_entry" >"$backports_list"
    printf '%s\n' "$backports_pins" >"$backports_pin"
    apt-get update -q
    updated=1
    apt-get install -y -q --no-install-recommends qemu-user </dev/null
    qemu_ready || { echo "setup: qemu-user 10 did not install from bookworm-backports" >&2; exit 1; }
fi

if ! minizip_ready; then
    # Source packages need a deb-src entry: the binary entries of Debian's own sources, as
    # deb-src, in a file of ours (left alone once written).
    src_list=/etc/apt/sources.list.d/velmora-deb-src.sources
    if ! apt-get source --print-uris zlib >/dev/null 2>&1 && [ ! -e "$src_list" ]; then
        {
            echo "Types: deb-src"
            echo "URIs: http://deb.debian.org/debian"
            echo "Suites: bookworm bookworm-updates"
            echo "Components: main"
            echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
        } >"$src_list"
        updated=0
    fi
    [ $updated -eq 1 ] || apt-get update -q
    rm -rf "$zlib_source.tmp"
    mkdir -p "$zlib_source.tmp"
    (cd "$zlib_source.tmp" && apt-get source -q zlib </dev/null)
    rm -rf "$zlib_source"
    mv "$zlib_source.tmp" "$zlib_source"
    minizip_ready || { echo "setup: zlib's source has no contrib/minizip" >&2; exit 1; }
fi
