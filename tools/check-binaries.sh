#!/usr/bin/env bash
# Checks the PE headers of the deliverables: the 32-bit tree holds i386 PE32 images (the program
# a GUI executable, the libraries DLLs), the 64-bit printer libraries are x86-64 PE32+ DLLs.
# The printer libraries run inside the print spooler with nothing beside them: they import system
# libraries only (no C or C++ runtime DLL), export their entry points and nothing else, and, since
# no C runtime runs constructors for them, their objects hold none.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}

u16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

# check FILE MACHINE MAGIC KIND(gui|dll)
check() {
    local file=$1 machine=$2 magic=$3 kind=$4
    [ -f "$file" ] || { echo "check-binaries: missing $file" >&2; return 1; }
    local pe; pe=$(u32 "$file" 60)
    [ "$(u32 "$file" "$pe")" = 17744 ] || { echo "check-binaries: $file is not a PE image" >&2; return 1; }
    local m; m=$(u16 "$file" $((pe + 4)))
    local characteristics; characteristics=$(u16 "$file" $((pe + 22)))
    local mg; mg=$(u16 "$file" $((pe + 24)))
    local subsystem; subsystem=$(u16 "$file" $((pe + 24 + 68)))
    [ "$m" = "$machine" ] || { echo "check-binaries: $file has machine $m, expected $machine" >&2; return 1; }
    [ "$mg" = "$magic" ] || { echo "check-binaries: $file has optional-header magic $mg, expected $magic" >&2; return 1; }
    if [ "$kind" = gui ]; then
        [ "$subsystem" = 2 ] && [ $((characteristics & 0x2000)) = 0 ] ||
            { echo "check-binaries: $file is not a GUI executable" >&2; return 1; }
    else
        [ $((characteristics & 0x2000)) != 0 ] || { echo "check-binaries: $file is not a DLL" >&2; return 1; }
    fi
}

status=0
check "$build/i686/bin/Velmora.exe" 332 267 gui || status=1
for f in "$build"/i686/bin/*.dll "$build"/i686/bin/*.ocx; do
    check "$f" 332 267 dll || status=1
done
objdump=x86_64-w64-mingw32-objdump

# A library's export must be its own code. An export that bears the name of one of its imports
# is bound to that import's thunk: on i686 a .def's plain name binds to the first symbol of
# exactly that name, which an import library (wintrust's DllRegisterServer) can hold.
check_exports_own() {
    local file=$1 name imports
    imports=$("$objdump" -p "$file" | awk '/Hint\/Ord Member-Name/ {inside = 1; next} /^[[:space:]]*$/ {inside = 0} inside {print $3}')
    while read -r name; do
        [ -n "$name" ] || continue
        if grep -qxF -- "$name" <<<"$imports"; then
            echo "check-binaries: $file exports $name, a name it also imports (the export is the import's thunk)" >&2
            return 1
        fi
    done < <("$objdump" -p "$file" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
}
for f in "$build"/i686/bin/*.dll "$build"/i686/bin/*.ocx "$build"/x86_64/bin/*.dll "$build"/x86_64/bin/*.ocx; do
    [ -f "$f" ] || continue
    check_exports_own "$f" || status=1
done

# check_printer FILE IMPORT... -- EXPORT...: the imports within the list, the exports exactly it.
check_printer() {
    local file=$1; shift
    local allowed=() exports=()
    while [ "$1" != -- ]; do allowed+=("$1"); shift; done
    shift
    exports=("$@")
    check "$file" 34404 523 dll || return 1
    local dll ok=0
    while read -r dll; do
        # A here-string, not a pipe: grep -q leaves early, and under pipefail the writer's
        # broken pipe would fail the check.
        if ! grep -qixF -- "$dll" <<<"$(printf '%s\n' "${allowed[@]}")"; then
            echo "check-binaries: $file imports $dll" >&2
            ok=1
        fi
    done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
    local found wanted
    found=$("$objdump" -p "$file" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
    wanted=$(printf '%s\n' "${exports[@]}" | sort | tr '\n' ' ')
    if [ "$found" != "$wanted" ]; then
        echo "check-binaries: $file exports '$found', expected '$wanted'" >&2
        ok=1
    fi
    return $ok
}

system_dlls=(KERNEL32.dll USER32.dll ADVAPI32.dll GDI32.dll WINSPOOL.DRV COMPSTUI.dll)
check_printer "$build/x86_64/bin/VLVIPui.dll" "${system_dlls[@]}" -- DrvDeviceCapabilities DrvDocumentEvent \
    DrvDocumentPropertySheets DrvDevicePropertySheets DrvPrinterEvent DevQueryPrintEx DrvConvertDevMode || status=1
check_printer "$build/x86_64/bin/VLVIPdr.dll" "${system_dlls[@]}" -- DrvEnableDriver DrvQueryDriverInfo \
    DrvDisableDriver DllMain || status=1
while read -r object; do
    if "$objdump" -h "$object" | grep -qE '[[:space:]]\.(ctors|init_array)'; then
        echo "check-binaries: $object has static constructors, which nothing runs in the printer libraries" >&2
        status=1
    fi
done < <(find "$build/x86_64/src/printer" -name '*.obj')
# The test seams (settings the tests give the program through its environment) are built into
# the test tree's program only, never into the deliverable.
seam=$(printf '%s' VELMORA_TEST_ | sed 's/./&\\x00/g')
if LC_ALL=C grep -q -a -P "$seam" "$build/i686/bin/Velmora.exe"; then
    echo "check-binaries: $build/i686/bin/Velmora.exe holds the test seams" >&2
    status=1
fi
[ $status = 0 ] && echo "check-binaries: deliverables are PE32 (i386) and PE32+ (x86-64) images as expected," \
    "the printer libraries without runtime DLLs"
exit $status
