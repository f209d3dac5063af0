#!/usr/bin/env bash
# Builds the library from SOURCE_DIR, shared and static, installs each into
# a fresh prefix below WORK_DIR with cmake --install --prefix, and builds
# and runs the host programs against it (hosts.sh). The shared build is
# installed once more with an absolute CMAKE_INSTALL_LIBDIR outside the
# prefix, configured for another prefix than the one installed to.
# Usage: run.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
cxx=${CXX:-c++}
mkdir -p "$work"
for kind in shared static absolute-libdir; do
    build=$work/library-$kind
    prefix=$work/prefix-$kind
    libdir=$work/libdir-$kind/lib
    rm -rf "$build" "$prefix" "${libdir%/*}"
    options=(-DDESIGNDESCRIPTION_SHARED=ON)
    outside_libdir=()
    case $kind in
    static) options=(-DDESIGNDESCRIPTION_SHARED=OFF) ;;
    absolute-libdir)
        options+=(-DCMAKE_INSTALL_LIBDIR="$libdir" -DCMAKE_INSTALL_PREFIX="$work/configured-prefix")
        outside_libdir=("$libdir")
        ;;
    esac
    echo "== $kind: install into $prefix"
    cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
        "${options[@]}" -DBUILD_TESTING=OFF -DDESIGNDESCRIPTION_BUILD_EXAMPLES=OFF \
        >"$build.log" || { cat "$build.log"; exit 1; }
    cmake --build "$build" --parallel 4 >>"$build.log" || { cat "$build.log"; exit 1; }
    # Installed to another prefix than the configured one, as packagers do.
    cmake --install "$build" --prefix "$prefix" >>"$build.log"
    [ ! -e "$work/configured-prefix" ] || { echo "run.sh: installed into the configured prefix" >&2; exit 1; }
    CXX=$cxx bash "$source_dir/tests/install/hosts.sh" "$prefix" "$work/hosts-$kind" \
        "$([ "$kind" = static ] && echo static || echo shared)" "${outside_libdir[@]}"
done
