#!/bin/sh
# Runs a test as the user nobody when started as root, and as it is
# otherwise. The build tree may lie in a folder that nobody cannot enter (a
# clone in a 0700 folder), so the test, the shared libraries it loads and
# the files it reads are copied into a fresh folder that nobody can read,
# and the test runs from there.
# Usage: run_unprivileged.sh SETPRIV TEST [LIBRARY=SONAME ...] [-- VARIABLE=FILE ...]
# Each VARIABLE=FILE copies FILE and names the copy in the environment.
set -eu
setpriv=$1
test=$2
shift 2
if [ "$(id -u)" != 0 ]; then
    exec "$test"
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/designdescription-unprivileged.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cp "$test" "$dir/"
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    cp "${1%%=*}" "$dir/${1#*=}"
    shift
done
[ $# -gt 0 ] && shift
for file in "$@"; do
    name=${file%%=*}
    path=${file#*=}
    cp "$path" "$dir/"
    export "$name=$dir/$(basename "$path")"
done
chmod -R a+rX "$dir"
cd "$dir"
status=0
LD_LIBRARY_PATH="$dir" "$setpriv" --reuid=65534 --regid=65534 --clear-groups "$dir/$(basename "$test")" || status=$?
exit "$status"
