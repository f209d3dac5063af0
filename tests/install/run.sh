#!/usr/bin/env bash
# Builds the library from SOURCE_DIR twice, shared and static, installs each
# into a fresh prefix below WORK_DIR with cmake --install --prefix, and
# builds and runs the host programs against it (hosts.sh).
# Usage: run.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
cxx=${CXX:-c++}
mkdir -p "$work"
for kind in shared static; do
    build=$work/library-$kind
    prefix=$work/prefix-$kind
    rm -rf "$build" "$prefix"
    shared=$([ "$kind" = shared ] && echo ON || echo OFF)
    echo "== $kind: install into $prefix"
    cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
        -DDESIGNDESCRIPTION_SHARED="$shared" -DBUILD_TESTING=OFF -DDESIGNDESCRIPTION_BUILD_EXAMPLES=OFF \
        >"$build.log" || { cat "$build.log"; exit 1; }
    cmake --build "$build" --parallel 4 >>"$build.log" || { cat "$build.log"; exit 1; }
    # Installed to another prefix than the configured one, as packagers do.
    cmake --install "$build" --prefix "$prefix" >>"$build.log"
    CXX=$cxx bash "$source_dir/tests/install/hosts.sh" "$prefix" "$work/hosts-$kind" "$kind"
done
