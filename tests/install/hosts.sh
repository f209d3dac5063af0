#!/usr/bin/env bash
# Builds host programs against the package installed under PREFIX, each as
# a project of its own, and runs them: the example of examples/ once with
# CMake's find_package and once with pkg-config, the README's program
# with pkg-config, and (shared libraries) a C host with each. Every document they write must pass the strict reader and
# the schema. KIND says what is installed: "shared" libraries keep cJSON out
# of the host's link and need no cJSON package; "static" ones bring it in.
# LIBDIR names a library folder outside PREFIX, installed with an absolute
# CMAKE_INSTALL_LIBDIR; the pkg-config files must name PREFIX and LIBDIR.
# Usage: hosts.sh PREFIX WORK_DIR shared|static [LIBDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
prefix=$1
work=$2
kind=$3
outside_libdir=${4:-}
cxx=${CXX:-c++}
python=${DESIGNDESCRIPTION_PYTHON:-python3}

fail() {
    echo "hosts.sh ($kind): $*" >&2
    exit 1
}

check_document() {
    "$python" "$source_dir/tests/strict_json_check.py" "$1" "$source_dir/schema/design-description.schema.json" ||
        fail "$1 is not a valid document"
}

# A shared build links the libraries by their sonames and never cJSON; a
# static one needs neither library at run time. A C host ("c") uses no
# class of the core library, so it need not load it itself.
check_needed() {
    local needed
    needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    case $kind in
    shared)
        grep -qx 'libDesignDescription.so.0.1' <<<"$needed" || fail "$1 does not load libDesignDescription.so.0.1"
        [ "${2:-}" = c ] || grep -qx 'libVexoCore.so.0.1' <<<"$needed" || fail "$1 does not load libVexoCore.so.0.1"
        if grep -q cjson <<<"$needed"; then fail "$1 links cJSON itself"; fi
        ;;
    static)
        if grep -qi -e designdescription -e vexocore <<<"$needed"; then fail "$1 loads a shared library of the package"; fi
        ;;
    esac
}

rm -rf "$work"
mkdir -p "$work"

[ -f "$prefix/share/designdescription/design-description.schema.json" ] || fail "the schema is not installed"

# CMake writes the prefix it was configured with into a package in an
# absolute folder, and run.sh installs to another one.
if [ -n "$outside_libdir" ]; then
    echo "== $kind: find_package skipped, the CMake package is in $outside_libdir"
else
    echo "== $kind: find_package"
    cmake -S "$source_dir/examples" -B "$work/find-package" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_COMPILER="$cxx" >"$work/find-package.log" || { cat "$work/find-package.log"; fail "configure"; }
    cmake --build "$work/find-package" || fail "build with find_package"
    # The package looks for cJSON only where the host's link needs it.
    if grep -q '^cJSON_DIR:' "$work/find-package/CMakeCache.txt"; then found_cjson=yes; else found_cjson=no; fi
    [ "$found_cjson" = "$([ "$kind" = static ] && echo yes || echo no)" ] ||
        fail "find_package(DesignDescription) looked for cJSON: $found_cjson"
    check_needed "$work/find-package/bracket-assembly"
    "$work/find-package/bracket-assembly" "$work/find-package.json"
    check_document "$work/find-package.json"
    # A C project needs no C++ compiler to take the shared library in.
    if [ "$kind" = shared ]; then
        cmake -S "$here/c-host" -B "$work/c-host" -DCMAKE_PREFIX_PATH="$prefix" \
            -DC_HOST_SOURCE="$source_dir/tests/hosts/readme_host.c" >"$work/c-host.log" ||
            { cat "$work/c-host.log"; fail "configure the C host"; }
        cmake --build "$work/c-host" || fail "build the C host with find_package"
        check_needed "$work/c-host/c-host" c
        "$work/c-host/c-host" "$work/c-host.json"
        check_document "$work/c-host.json"
    fi
fi

echo "== $kind: pkg-config"
if [ -n "$outside_libdir" ]; then
    pc=$outside_libdir/pkgconfig/designdescription.pc
else
    pc=$(find "$prefix" -maxdepth 4 -path '*/pkgconfig/designdescription.pc' -print -quit)
fi
[ -f "$pc" ] || fail "no designdescription.pc under ${outside_libdir:-$prefix}"
export PKG_CONFIG_PATH=${pc%/*}
static=()
[ "$kind" = static ] && static=(--static)
flags=$(pkg-config "${static[@]}" --cflags --libs designdescription)
echo "pkg-config ${static[*]:+${static[*]} }--cflags --libs designdescription: $flags"
# By its flags (-lcjson, -I.../cjson), not by a name that a prefix's path
# may hold as well.
if [ "$kind" = shared ]; then
    # shellcheck disable=SC2086 # the flags are words
    for flag in $flags; do
        case $flag in
        -lcjson | -I*/cjson) fail "pkg-config puts cJSON on the link line: $flag" ;;
        esac
    done
fi
libdir=$(pkg-config --variable=libdir designdescription)
includedir=$(pkg-config --variable=includedir designdescription)
# The compiler's own folders would hide a wrong one under /usr.
for header in DesignObject.h dd.h dd.hpp; do
    [ -f "$includedir/designdescription/$header" ] || fail "includedir $includedir has no $header"
done
[ -f "$includedir/vexocore/string/UTF8String.h" ] || fail "includedir $includedir has no core headers"
library=$libdir/libDesignDescription.$([ "$kind" = shared ] && echo so || echo a)
[ -e "$library" ] || fail "libdir $libdir has no ${library##*/}"
if [ -n "$outside_libdir" ]; then
    for variable in prefix:$prefix libdir:$outside_libdir; do
        got=$(pkg-config --variable="${variable%%:*}" designdescription)
        [ "$got" = "${variable#*:}" ] || fail "pkg-config gives ${variable%%:*}=$got, not ${variable#*:}"
    done
fi
bash "$source_dir/scripts/readme-program" cpp >"$work/readme_host.cpp" || fail "the README has no host program"
for program in bracket-assembly readme-host; do
    # One finds the libraries by LD_LIBRARY_PATH, the other by the run path
    # that the README gives.
    case $program in
    bracket-assembly) source=$source_dir/examples/bracket_assembly.cpp run_path=() library_path=$libdir ;;
    readme-host) source=$work/readme_host.cpp run_path=("-Wl,-rpath,$libdir") library_path= ;;
    esac
    # shellcheck disable=SC2086 # the flags are words
    "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror "$source" $flags "${run_path[@]}" -o "$work/$program" ||
        fail "build $program with pkg-config"
    check_needed "$work/$program"
    (cd "$work" && env -u LD_LIBRARY_PATH ${library_path:+LD_LIBRARY_PATH=$library_path} "./$program" "$work/$program.json")
    check_document "$work/$program.json"
done
if [ "$kind" = shared ]; then
    bash "$source_dir/scripts/readme-program" c >"$work/readme_host.c" || fail "the README has no C host program"
    # shellcheck disable=SC2086 # the flags are words
    "${CC:-cc}" -std=c99 -Wall -Wextra -pedantic -Werror "$work/readme_host.c" $flags \
        "-Wl,-rpath,$libdir" -o "$work/c-host-pkg-config" || fail "build the README's C host with pkg-config"
    check_needed "$work/c-host-pkg-config" c
    "$work/c-host-pkg-config" "$work/c-host-pkg-config.json"
    check_document "$work/c-host-pkg-config.json"
fi
echo "hosts.sh ($kind): ok"
