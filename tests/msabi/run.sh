#!/usr/bin/env bash
# Hosts of the Microsoft ABI on the Windows build's DLL: the README's program
# on dd.h (tests/hosts/readme_host.c) and on dd.hpp (readme_portable.cpp),
# the exceptions of dd.hpp (misuse_throws.cpp), and the README's reader in C
# on what the first wrote. clang compiles them in
# Microsoft mode against Wine's C runtime headers, with no C++ standard
# library, and lld-link links them against the installed
# DesignDescription.lib and Wine's import libraries of the runtime that
# Microsoft's compilers use now (ucrtbase.dll, vcruntime140.dll), beside the
# DLL's own msvcrt.dll. Under Wine, with its heap warnings on, they must
# write the bytes that the same sources write on Linux, built by gcc against
# the Linux build of the library, and that the README's own program writes
# there on the classes.
# All of it from the archive for Windows users alone: the hosts are built
# against its include/ and lib/, and run from a folder that holds them and
# its bin/, with no other path to a DLL; every DLL of it imports Windows'
# own DLLs and the archive's alone.
# Usage: run.sh ROOT OUT ARCHIVE WINE, with WINEPREFIX and TZ in the
# environment; everything is made in OUT/msabi and OUT/linux-reference.
set -euo pipefail
root=$1 out=$2 archive=$3 wine=$4
: "${WINEPREFIX:?}" "${TZ:?}"
ms=$out/msabi
ref=$out/linux-reference
jobs=$(nproc)
fail() {
    echo "msabi: $*" >&2
    exit 1
}

# The archive, unpacked into a fresh folder: one folder of its name.
rm -rf "$ms/unpacked"
mkdir -p "$ms/unpacked"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$archive" "$ms/unpacked"
name=${archive##*/}
prefix=$ms/unpacked/${name%.zip}
for file in bin/DesignDescription.dll bin/VexoCore.dll bin/libcjson.dll lib/DesignDescription.lib \
    lib/libDesignDescription.dll.a include/designdescription/dd.hpp licenses/cJSON-LICENSE.txt README-windows.txt; do
    [ -f "$prefix/$file" ] || fail "the archive has no $file"
done
# Each DLL's imports: Windows' own, or the archive's.
allowed=" KERNEL32.dll msvcrt.dll ADVAPI32.dll "
for dll in "$prefix"/bin/*.dll; do
    allowed+="${dll##*/} "
done
for dll in "$prefix"/bin/*.dll; do
    imports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^\tDLL Name: //p')
    for import in $imports; do
        [[ "$allowed" == *" $import "* ]] || fail "${dll##*/} imports $import, which is neither Windows' nor the archive's"
    done
    echo "msabi: ${dll##*/} imports" $imports
done

# Wine's headers and import libraries (libwine-dev). The listing is read
# whole before it is searched.
wine_dev=$(dpkg -L libwine-dev)
wine_file() {
    grep -m 1 "$1\$" <<<"$wine_dev" || fail "libwine-dev has no $1"
}
found=$(wine_file /wine/msvcrt/stdio.h)
crt_include=${found%/*}
found=$(wine_file /wine/windows/windows.h)
windows_include=${found%/*}
found=$(wine_file /x86_64-windows/libucrtbase.a)
import_libs=${found%/*}
resource=$(clang-14 -print-resource-dir)

echo "== Microsoft-ABI hosts (clang-14, lld-link-14)"
rm -rf "$ms/objects"
mkdir -p "$ms/objects"
# Writes to OUT the README's code block in LANGUAGE that begins with
# START (a regular expression), as the README shows it.
# Usage: readme_block LANGUAGE START OUT
readme_block() {
    python3 - "$root/README.md" "$@" <<'EOF'
import re, sys
readme, language, start, out = sys.argv[1:]
found = re.search(r"```" + language + r"\n(" + start + r".*?)```", open(readme).read(), re.S)
if not found:
    sys.exit("msabi: README.md shows no %s block that begins with %s" % (language, start))
open(out, "w").write(found.group(1))
EOF
}
# The README's reader in C, as the README shows it.
readme_block c '/\* Lists a design description document' "$ms/readme_reading.c"
target=(--target=x86_64-pc-windows-msvc -nostdinc -isystem "$resource/include" -isystem "$crt_include"
    -isystem "$windows_include" -I "$prefix/include" -Wall -Wextra -pedantic -Werror)
cxx=(clang++-14 "${target[@]}" -std=c++17 -fexceptions -fcxx-exceptions)
# dd.hpp must see no standard library here, and exceptions.
macros=$("${cxx[@]}" -E -dM "$root/tests/msabi/readme_portable.cpp")
grep -qx '#define DD_HPP_STANDARD_LIBRARY 0' <<<"$macros" || fail "dd.hpp found a C++ standard library"
grep -qx '#define DD_HPP_EXCEPTIONS 1' <<<"$macros" || fail "dd.hpp was compiled without exceptions"
clang-14 "${target[@]}" -std=c99 -c "$root/tests/hosts/readme_host.c" -o "$ms/objects/readme_c.obj"
clang-14 "${target[@]}" -std=c99 -c "$root/tests/msabi/type_info.c" -o "$ms/objects/type_info.obj"
clang-14 "${target[@]}" -std=c99 -c "$root/tests/msabi/heap_faults.c" -o "$ms/objects/heap_faults.obj"
clang-14 "${target[@]}" -std=c99 -c "$ms/readme_reading.c" -o "$ms/objects/readme_reading.obj"
for host in readme_portable misuse_throws; do
    "${cxx[@]}" -c "$root/tests/msabi/$host.cpp" -o "$ms/objects/$host.obj"
done
link() {
    local name=$1
    shift
    lld-link-14 /nologo /subsystem:console /entry:mainCRTStartup /nodefaultlib "/out:$ms/$name.exe" "$@" \
        "$prefix/lib/DesignDescription.lib" "$import_libs/libvcruntime140.a" "$import_libs/libucrtbase.a" \
        "$import_libs/libkernel32.a"
}
link readme_c "$ms/objects/readme_c.obj"
link readme_portable "$ms/objects/readme_portable.obj" "$ms/objects/type_info.obj"
link misuse_throws "$ms/objects/misuse_throws.obj" "$ms/objects/type_info.obj"
link heap_faults "$ms/objects/heap_faults.obj"
link readme_reading "$ms/objects/readme_reading.obj"
echo "msabi: built readme_c.exe (C99), readme_portable.exe and misuse_throws.exe (C++17 with exceptions, no standard library)"

echo "== the same hosts on Linux"
cmake -S "$root" -B "$ref/build" --log-level=WARNING -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DDESIGNDESCRIPTION_BUILD_TOOLS=OFF -DDESIGNDESCRIPTION_BUILD_EXAMPLES=OFF -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
cmake --build "$ref/build" -j "$jobs" >/dev/null
rm -rf "$ref/prefix"
cmake --install "$ref/build" --prefix "$ref/prefix" >/dev/null
readme_block cpp '#include <designdescription/DesignDescription\.h>' "$ref/readme_classes.cpp"
# As the README builds hosts without CMake.
flags=$(PKG_CONFIG_PATH=$ref/prefix/lib/pkgconfig pkg-config --cflags --libs designdescription)
read -r -a native <<<"$flags"
native+=(-Wall -Wextra -pedantic -Werror "-Wl,-rpath,$ref/prefix/lib")
gcc -std=c99 "$root/tests/hosts/readme_host.c" "${native[@]}" -o "$ref/readme_c"
gcc -std=c99 "$ms/readme_reading.c" "${native[@]}" -o "$ref/readme_reading"
for source in "$root/tests/msabi/readme_portable.cpp" "$root/tests/msabi/misuse_throws.cpp" "$ref/readme_classes.cpp"; do
    name=${source##*/}
    g++ -std=c++17 "$source" "${native[@]}" -o "$ref/${name%.cpp}"
done

# The lines of Wine's heap channel that say something is wrong (warnings
# and errors; a fixme is a missing feature), from the whole file. Wine
# starts each with the thread's number and a colon, also where a program's
# unfinished line precedes it.
heap_problems() {
    local status=0
    grep -E '(^|:)(err|warn):heap:' "$1" || status=$?
    [ "$status" -le 1 ] || fail "could not read $1"
}

# The hosts' folder holds the archive's DLLs beside them, and nothing
# else leads to a DLL.
rm -f "$ms"/*.dll
cp "$prefix"/bin/*.dll "$ms/"
logs=$ms/logs
rm -rf "$logs" "$ms/documents" "$ref/documents"
mkdir -p "$logs" "$ms/documents" "$ref/documents"
# Runs a program of the Microsoft ABI under Wine in its documents folder,
# with the heap's warnings on: the host's name, a name for its logs, its
# arguments.
wine_run() {
    local host=$1 log=$2
    shift 2
    (cd "$ms/documents" && WINEDEBUG=warn+heap "$wine" "$ms/$host.exe" "$@") \
        >"$logs/$log.out" 2>"$logs/$log.err"
}
# Runs one host in its side's documents folder: the side (windows or
# linux), the host's name, the exit status it must give, a name for its
# logs, its arguments. Under Wine, any heap problem fails.
run() {
    local side=$1 host=$2 expected=$3 log=$4 status=0 problems
    shift 4
    if [ "$side" = windows ]; then
        wine_run "$host" "$log" "$@" || status=$?
        problems=$(heap_problems "$logs/$log.err")
        [ -z "$problems" ] || fail "$host.exe $*: Wine reports a heap problem:"$'\n'"$problems"
    else
        (cd "$ref/documents" && "$ref/$host" "$@") >"$logs/$log.out" 2>"$logs/$log.err" || status=$?
    fi
    if [ "$status" -ne "$expected" ]; then
        cat "$logs/$log.err" >&2
        fail "$side $host $*: exit status $status, not $expected"
    fi
}

echo "== Microsoft-ABI hosts under Wine"
# The check must see each kind of fault before its silence means anything.
faults=(another-runtimes-block freed-twice static-data)
for fault in "${faults[@]}"; do
    wine_run heap_faults "fault-$fault" "$fault" || fail "heap_faults.exe $fault failed: $(<"$logs/fault-$fault.err")"
    problems=$(heap_problems "$logs/fault-$fault.err")
    [ -n "$problems" ] || fail "the heap check missed the fault $fault"
done
echo "msabi: the heap check sees each fault of heap_faults.exe: ${faults[*]}"

start=$(date '+%F %T')
for side in windows linux; do
    for host in readme_c readme_portable; do
        run "$side" "$host" 0 "$side-$host" "$host.json"
        # A write that fails says why, through each interface's way.
        run "$side" "$host" 1 "$side-$host-missing" "missing/$host.json"
        message=$(<"$logs/$side-$host-missing.err")
        message=${message//$'\r'/}
        [[ $message =~ ^"could not write missing/$host.json: "[^[:space:]] ]] ||
            fail "$side $host: a failed write says \"$message\""
        if [ "$side" = windows ]; then
            echo "msabi: $host.exe on a missing folder: $message"
        fi
    done
    run "$side" misuse_throws 0 "$side-misuse_throws"
done
run linux readme_classes 0 linux-readme_classes readme_classes.json
end=$(date '+%F %T')
said=$(<"$logs/windows-misuse_throws.out")
echo "msabi: misuse_throws.exe: ${said//$'\r'/}"
echo "msabi: no heap problem reported in the hosts' runs (WINEDEBUG=warn+heap)"

# The graph is dated when it is made, in local time, to the second, and no
# interface sets the date: the date is checked to be the local time of the
# run (in TZ, as on Linux) and masked, and the rest compared byte for byte.
masked() {
    local document=$1 dates date
    dates=$(grep -oE '"creationDate":"[^"]*"' "$document") || fail "$document has no creation date"
    [ "$(wc -l <<<"$dates")" -eq 1 ] || fail "$document has more than one creation date"
    date=${dates#'"creationDate":"'}
    date=${date%'"'}
    [[ $date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] || fail "$document: creation date \"$date\""
    if [[ $date < $start || $date > $end ]]; then
        fail "$document: creation date $date is not the local time of the run ($start to $end, TZ=$TZ)"
    fi
    sed -E 's/"creationDate":"[^"]*"/"creationDate":"(the date)"/' "$document" >"$document.masked"
}
reference=$ref/documents/readme_classes.json
masked "$reference"
for document in "$ms"/documents/readme_{c,portable}.json "$ref"/documents/readme_{c,portable}.json; do
    masked "$document"
    cmp "$document.masked" "$reference.masked" || fail "$document differs from the README's program on Linux"
done
echo "msabi: readme_c.exe and readme_portable.exe wrote $(wc -c <"$reference") bytes each, the bytes of" \
    "readme_c and readme_portable on Linux and of the README's program on the classes (dates masked, each" \
    "the local time of the run in TZ=$TZ)"

# The DLL's loader, from a host of the Microsoft ABI: the README's reader
# lists what readme_c.exe wrote as the Linux build lists it, and says
# where a document broken in one place breaks.
for side in windows linux; do
    documents=$ms/documents
    [ "$side" = windows ] || documents=$ref/documents
    sed 's/"version":3/"version":"3"/' "$documents/readme_c.json" >"$documents/broken.json"
    run "$side" readme_reading 0 "$side-readme_reading" readme_c.json
    run "$side" readme_reading 1 "$side-readme_reading-broken" broken.json
done
listed=$(tr -d '\r' <"$logs/windows-readme_reading.out")
[ "$listed" = "$(<"$logs/linux-readme_reading.out")" ] || fail "readme_reading.exe listed \"$listed\""
[ "$listed" = $'1 Bracket\n  x-ref -> 2\n2 Bolt M8' ] || fail "the README's reader listed \"$listed\""
refused=$(tr -d '\r' <"$logs/windows-readme_reading-broken.err")
[[ $refused == *"/designDescription/designGraphs/0/designObjects/0/version: should be an integer"* ]] ||
    fail "readme_reading.exe on a broken document said \"$refused\""
echo "msabi: readme_reading.exe listed the document as the Linux build does, and refused a broken one: $refused"
