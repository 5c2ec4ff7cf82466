#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says, so
# layout never comes up in review. Prints the files that differ and how to
# mend them.
#
# Usage: format_test.sh SOURCE-DIR
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "FAIL: clang-format is missing: install Debian's clang-format"; exit 1; }

# The tracked files of a checkout; in an unpacked source archive, every C++
# file outside the build trees.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ files found under $PWD"; exit 1; }
# One clang-format for all the files: it names each file that differs in a
# line of its own ("FILE:LINE:COL: error: code should be clang-formatted").
existing=()
for file in "${files[@]}"; do
    [ -f "$file" ] && existing+=("$file")
done
status=0
report=$(clang-format --style=file --dry-run -Werror "${existing[@]}" 2>&1 >/dev/null) || status=$?
mapfile -t differing < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
if [ "$status" -ne 0 ] && [ ${#differing[@]} -eq 0 ]; then
    echo "FAIL: clang-format could not check the files (status $status):"
    printf '%s\n' "$report" | awk '!seen[$0]++' | head -20
    exit 1
fi
if [ ${#differing[@]} -gt 0 ]; then
    echo "FAIL: these files differ from .clang-format:"
    printf '  %s\n' "${differing[@]}"
    echo "Mend them with: clang-format -i ${differing[*]}"
    exit 1
fi
echo "${#files[@]} files laid out as .clang-format says"
