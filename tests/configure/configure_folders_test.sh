#!/usr/bin/env bash
# Every folder's CMakeLists.txt is required: a tree with one of them renamed
# fails at configure, naming that folder, instead of building without its
# targets. The unchanged copy configures, so each failure is the rename's.
# Usage: configure_folders_test.sh CMAKE SOURCE_DIR
set -u
cmake=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

tree=$work/src
mkdir "$tree"
tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=node_modules -cf - . | tar -C "$tree" -xf - ||
    fail "cannot copy the source tree"
# One build folder for every run: the compiler checks and the searches of the
# first run are kept in its cache, so each later run reads only the CMake files.
configure() { "$cmake" -S "$tree" -B "$work/build" -G Ninja >"$work/log" 2>&1; }

configure || { cat "$work/log"; fail "the unchanged copy does not configure"; }
folders="imagedata paint paint/services paint/platform converters tools packaging tests tests/fuzz bench"
for folder in $folders; do
    mv "$tree/$folder/CMakeLists.txt" "$tree/$folder/CMakeLists.renamed"
    configure && { cat "$work/log"; fail "configured without $folder/CMakeLists.txt"; }
    grep -qx " *$tree/$folder" "$work/log" && grep -q "does not contain a CMakeLists.txt file" "$work/log" ||
        { cat "$work/log"; fail "the error does not name $folder"; }
    mv "$tree/$folder/CMakeLists.renamed" "$tree/$folder/CMakeLists.txt"
done
# No fragment is left to be skipped quietly.
if grep -rnE --include=CMakeLists.txt --include='*.cmake' 'include *\([^)]*OPTIONAL' "$tree"; then
    fail "an include or subdirectory is optional"
fi
echo "PASS: configuring fails, naming the folder, when any of $folders has no CMakeLists.txt"
