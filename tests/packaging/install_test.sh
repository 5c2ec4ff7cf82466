#!/usr/bin/env bash
# Installs the build tree into an empty prefix and compares what arrived with
# the files the product is meant to ship: each must be there, nothing else
# may be, the data files must arrive unchanged and the program must run.
#
# Usage: install_test.sh SOURCE-DIR BUILD-DIR HAS-PROGRAM(ON|OFF)
set -euo pipefail

source_dir=$1
build=$2
has_program=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

# The layout is the one desktops look in; GNUInstallDirs' defaults for the
# /usr prefix that the package uses.
expected=(
    share/applications/studio.pell.ZumoVellacor.desktop
    share/metainfo/studio.pell.ZumoVellacor.metainfo.xml
    share/icons/hicolor/16x16/apps/zumo-vellacor.png
    share/icons/hicolor/32x32/apps/zumo-vellacor.png
    share/icons/hicolor/48x48/apps/zumo-vellacor.png
    share/icons/hicolor/scalable/apps/zumo-vellacor.svg
    share/man/man1/zumo-vellacor.1.gz
    share/doc/zumo-vellacor/copyright
    share/doc/zumo-vellacor/changelog.Debian.gz
    share/lintian/overrides/zumo-vellacor
)
if [ "$has_program" = ON ]; then
    expected+=(bin/zumo-vellacor)
fi

status=0
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$actual" != "$wanted" ]; then
    echo "FAIL: the installed files differ from the expected ones (< expected, > installed):"
    diff <(echo "$wanted") <(echo "$actual") || true
    status=1
fi

# Each data file is installed as it is in the source tree.
declare -A sources=(
    [share/applications/studio.pell.ZumoVellacor.desktop]=packaging/studio.pell.ZumoVellacor.desktop
    [share/metainfo/studio.pell.ZumoVellacor.metainfo.xml]=packaging/studio.pell.ZumoVellacor.metainfo.xml
    [share/icons/hicolor/16x16/apps/zumo-vellacor.png]=packaging/icons/16x16/zumo-vellacor.png
    [share/icons/hicolor/32x32/apps/zumo-vellacor.png]=packaging/icons/32x32/zumo-vellacor.png
    [share/icons/hicolor/48x48/apps/zumo-vellacor.png]=packaging/icons/48x48/zumo-vellacor.png
    [share/icons/hicolor/scalable/apps/zumo-vellacor.svg]=packaging/icons/scalable/zumo-vellacor.svg
    [share/doc/zumo-vellacor/copyright]=packaging/debian/copyright
    [share/lintian/overrides/zumo-vellacor]=packaging/debian/lintian-overrides
)
for installed in "${!sources[@]}"; do
    if [ -f "$prefix/$installed" ] && ! cmp -s "$prefix/$installed" "$source_dir/${sources[$installed]}"; then
        echo "FAIL: $installed differs from ${sources[$installed]}"
        status=1
    fi
done
# The manual page and the changelog are installed compressed.
declare -A compressed=(
    [share/man/man1/zumo-vellacor.1.gz]=packaging/zumo-vellacor.1
    [share/doc/zumo-vellacor/changelog.Debian.gz]=packaging/debian/changelog
)
for installed in "${!compressed[@]}"; do
    if [ -f "$prefix/$installed" ] && ! cmp -s <(gzip -dc "$prefix/$installed") "$source_dir/${compressed[$installed]}"; then
        echo "FAIL: $installed does not unpack to ${compressed[$installed]}"
        status=1
    fi
done

if [ "$has_program" = ON ] && [ -e "$prefix/bin/zumo-vellacor" ]; then
    if [ ! -x "$prefix/bin/zumo-vellacor" ]; then
        echo "FAIL: bin/zumo-vellacor is not executable"
        status=1
    fi
    # The installed copy must not depend on the build tree: a run path into
    # it would work here and break on every other machine.
    run_paths=$(readelf -d "$prefix/bin/zumo-vellacor" | grep -E 'R(UN)?PATH' || true)
    if grep -qF "$build" <<<"$run_paths"; then
        echo "FAIL: bin/zumo-vellacor keeps a run path into the build tree:"
        echo "$run_paths"
        status=1
    fi
fi

[ $status -eq 0 ] && echo "Installed as expected:" && echo "$actual"
exit $status
