#!/usr/bin/env bash
# Builds and checks the Debian package.
#
#   deb_test.sh contents BUILD-DIR DEB-DIR VERSION
#       Runs cpack into DEB-DIR and checks the package's name, control
#       fields and file list.
#   deb_test.sh install BUILD-DIR DEB-DIR VERSION
#       Installs that package with dpkg into a throwaway root with its own
#       package database, starts the installed program on a private X
#       server, then removes the package and checks it left nothing behind.
#       The machine's own packages are never touched.
#   deb_test.sh reproducible BUILD-DIR DEB-DIR VERSION
#       Packs the same build again, at least two seconds later, into
#       another folder, under another umask and time zone, and fails unless
#       that gives the very bytes of the package in DEB-DIR; diffoscope then
#       shows what differs. Every time in the package must be the source's:
#       SOURCE_DATE_EPOCH, else the last commit's, else the changelog's.
set -euo pipefail

mode=$1
build=$2
deb_dir=$3
version=$4
package=zumo-vellacor
revision=1

fail() {
    echo "FAIL: $*"
    exit 1
}

# A missing dpkg is reported where the architecture is really needed.
arch=$(dpkg --print-architecture 2>/dev/null || true)
deb="$deb_dir/${package}_${version}-${revision}_${arch}.deb"

files_in_package=(
    ./usr/bin/zumo-vellacor
    ./usr/share/applications/studio.pell.ZumoVellacor.desktop
    ./usr/share/metainfo/studio.pell.ZumoVellacor.metainfo.xml
    ./usr/share/icons/hicolor/16x16/apps/zumo-vellacor.png
    ./usr/share/icons/hicolor/32x32/apps/zumo-vellacor.png
    ./usr/share/icons/hicolor/48x48/apps/zumo-vellacor.png
    ./usr/share/icons/hicolor/scalable/apps/zumo-vellacor.svg
    ./usr/share/man/man1/zumo-vellacor.1.gz
    ./usr/share/doc/zumo-vellacor/copyright
    ./usr/share/doc/zumo-vellacor/changelog.Debian.gz
    ./usr/share/lintian/overrides/zumo-vellacor
)

contents() {
    [ -n "$arch" ] || fail "dpkg is needed to build and read the package"
    rm -rf "$deb_dir"
    mkdir -p "$deb_dir"
    (cd "$build" && cpack -G DEB -B "$deb_dir") >"$deb_dir/cpack.log" 2>&1 ||
        { cat "$deb_dir/cpack.log"; fail "cpack failed"; }
    # Only the one package, named the Debian way.
    local made
    made=$(cd "$deb_dir" && find . -maxdepth 1 -name "*.deb" -printf "%f\n")
    [ "$made" = "$(basename "$deb")" ] || fail "cpack made '$made', expected $(basename "$deb")"

    local status=0 value
    expect_field() {
        value=$(dpkg-deb -f "$deb" "$1")
        if [ "$value" != "$2" ]; then
            echo "FAIL: $1 is '$value', expected '$2'"
            status=1
        fi
    }
    expect_field Package "$package"
    expect_field Version "$version-$revision"
    expect_field Architecture "$arch"
    expect_field Section science
    # Output is captured before it is searched: with pipefail, a grep -q
    # that stops reading early would make the whole pipe fail at random.
    value=$(dpkg-deb -f "$deb" Maintainer)
    grep -qE '^Pell Studio <[^@>]+@example\.com>$' <<<"$value" ||
        { echo "FAIL: Maintainer is '$value'"; status=1; }
    value=$(dpkg-deb -f "$deb" Description)
    grep -qi 'periodic table' <<<"${value%%$'\n'*}" ||
        { echo "FAIL: the description's first line does not say what the program is"; status=1; }

    # dpkg-shlibdeps must have found the Qt and C++ libraries the program
    # links to; an empty Depends field would install a program that cannot
    # start. The fonts the windows are drawn with are needed as much.
    # Recommended: Qt's Wayland platform, without which the program runs on
    # a Wayland desktop only through Xwayland, if at all.
    local depends names field library
    expect_names() {
        field=$1
        shift
        depends=$(dpkg-deb -f "$deb" "$field")
        names=$(tr ',|' '\n' <<<"$depends" | awk '{print $1}')
        for library in "$@"; do
            if ! grep -qxF "$library" <<<"$names"; then
                echo "FAIL: $field lacks $library: '$depends'"
                status=1
            fi
        done
    }
    expect_names Depends libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 \
        fonts-tlwg-loma fonts-tlwg-kinnari fonts-urw-base35
    expect_names Recommends qt6-wayland

    # The same files as an installation, under /usr, and nothing else.
    local table listed wanted
    table=$(dpkg-deb -c "$deb")
    listed=$(awk '$1 !~ /^d/ {print $6}' <<<"$table" | sort)
    wanted=$(printf '%s\n' "${files_in_package[@]}" | sort)
    if [ "$listed" != "$wanted" ]; then
        echo "FAIL: the package's files differ (< expected, > in the package):"
        diff <(echo "$wanted") <(echo "$listed") || true
        status=1
    fi
    # Everything in a package belongs to root, whoever built it.
    local foreign
    foreign=$(awk '$2 != "root/root"' <<<"$table")
    if [ -n "$foreign" ]; then
        echo "FAIL: files in the package are not owned by root:"
        echo "$foreign"
        status=1
    fi

    # Debian's own checker must find no error and no warning; its
    # informational notes are shown for whoever reads the log.
    command -v lintian >/dev/null || fail "lintian is missing: install Debian's lintian"
    local findings
    findings=$(lintian --allow-root --display-info "$deb" 2>&1) || true
    [ -n "$findings" ] && echo "$findings"
    if grep -qE '^[EW]:' <<<"$findings"; then
        echo "FAIL: lintian reports errors or warnings on the package"
        status=1
    fi

    [ $status -eq 0 ] && echo "Package $deb checked:" && dpkg-deb -I "$deb"
    return $status
}

# Starts a private X server that picks a free display itself (-displayfd)
# and sets xvfb_pid and display. It never resets: a server resets when its
# last client leaves, and the test's own look-ups leaving before the program
# has connected would then make the program's connection fail.
start_xvfb() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    # The server writes its display number once it accepts connections.
    read -r -t 30 display <"$fifo" || display=""
    rm -f "$fifo"
    [ -n "$display" ]
}

# Installs the package into a throwaway root with a package database of its
# own, never into the machine's: the test must leave the host's packages as
# they are, and must work the same where the program is installed already.
install_and_run() {
    [ -n "$arch" ] || fail "dpkg is needed to install the package"
    [ -f "$deb" ] || fail "$deb is missing; packaging.deb.contents makes it"
    command -v Xvfb >/dev/null || fail "Xvfb is missing: install Debian's xvfb"
    command -v xdotool >/dev/null || fail "xdotool is missing: install Debian's xdotool"

    # Globals, not locals: the exit trap runs after this function has returned.
    xvfb_pid=""
    display=""
    root=$(mktemp -d)
    cleanup() {
        if [ -n "${xvfb_pid:-}" ]; then
            kill "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
        fi
        rm -rf "$root"
    }
    trap cleanup EXIT
    local host_before
    host_before=$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' "$package" 2>/dev/null || true)

    # An empty package database: its libraries come from the host, so the
    # dependencies are known to be there and are not looked for in it.
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : >"$root/var/lib/dpkg/status"
    : >"$root/var/lib/dpkg/available"
    local dpkg_root=(dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless)
    "${dpkg_root[@]}" -i "$deb" >"$root.log" 2>&1 || { cat "$root.log"; rm -f "$root.log"; fail "dpkg -i $deb failed"; }
    rm -f "$root.log"
    local program=$root/usr/bin/zumo-vellacor
    local entry=$root/usr/share/applications/studio.pell.ZumoVellacor.desktop
    [ -x "$program" ] || fail "/usr/bin/zumo-vellacor was not installed"
    [ -f "$entry" ] || fail "the desktop entry was not installed"
    [[ $(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' "$package") == *" installed" ]] ||
        fail "dpkg does not list $package as installed in the test root"

    start_xvfb || fail "could not start Xvfb"

    # While it runs, its main window must show up on the display, with the
    # window class that the desktop entry promises: that is how docks and
    # task bars tie the running window to the entry and its icon.
    local wm_class windows="" status=0
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
    # The program's whole platform comes from the test, whatever the caller's
    # environment says (QT_QPA_PLATFORM=offscreen would open no X window).
    env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE QT_QPA_PLATFORM=xcb DISPLAY=":$display" "$program" &
    local pid=$!
    # Generous: a loaded machine or a sanitizer build may take seconds.
    for _ in $(seq 300); do
        windows=$(DISPLAY=":$display" xdotool search --onlyvisible --class "^$wm_class\$" 2>/dev/null || true)
        [ -n "$windows" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    for window in $windows; do
        echo "Window shown: $(DISPLAY=":$display" xdotool getwindowname "$window" 2>/dev/null || true)"
    done
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" || status=$?
        fail "zumo-vellacor exited with status $status instead of running on"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -n "$windows" ] || fail "the program showed no window of class $wm_class within 30 seconds"

    "${dpkg_root[@]}" -r "$package" >/dev/null || fail "dpkg -r $package failed"
    [ ! -e "$program" ] || fail "/usr/bin/zumo-vellacor is still there after removal"
    [ ! -e "$entry" ] || fail "the desktop entry is still there after removal"
    local left
    left=$(cd "$root" && find . -type f ! -path './var/lib/dpkg/*')
    [ -z "$left" ] || fail "files left behind after removal: $left"

    local host_after
    host_after=$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' "$package" 2>/dev/null || true)
    [ "$host_before" = "$host_after" ] || fail "the host's package database changed: '$host_before' became '$host_after'"
    echo "Installed, started and removed $deb in a throwaway root"
}

# The time every entry of the package must carry, worked out as the
# packaging is told to: the builder's SOURCE_DATE_EPOCH, else the time of the
# commit the source tree is at, else the Debian changelog's latest entry.
source_time() {
    local source top
    source=$(cd "$(dirname "$0")/../.." && pwd -P)
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        echo "$SOURCE_DATE_EPOCH"
    elif top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) &&
        [ "$(cd "$top" && pwd -P)" = "$source" ]; then
        git -C "$source" log -1 --format=%ct
    else
        dpkg-parsechangelog -l "$source/packaging/debian/changelog" -STimestamp
    fi
}

reproducible() {
    [ -n "$arch" ] || fail "dpkg is needed to build the package"
    [ -f "$deb" ] || fail "$deb is missing; packaging.deb.contents makes it"
    command -v diffoscope >/dev/null || fail "diffoscope is missing: install Debian's diffoscope-minimal"

    # Two seconds after the first package was written at the earliest, so
    # that any time of packing that gets in shows as a difference.
    local waited
    waited=$(($(date +%s) - $(stat -c %Y "$deb")))
    [ "$waited" -ge 2 ] || sleep $((2 - waited))

    local again_dir=$deb_dir-again
    rm -rf "$again_dir"
    mkdir -p "$again_dir"
    (cd "$again_dir" && umask 077 && TZ=UTC-7 cpack --config "$build/CPackConfig.cmake" -G DEB -B "$again_dir") \
        >"$again_dir/cpack.log" 2>&1 || { cat "$again_dir/cpack.log"; fail "cpack failed"; }
    local again=$again_dir/$(basename "$deb")
    [ -f "$again" ] || fail "cpack made no $(basename "$deb") the second time"
    if ! cmp -s "$deb" "$again"; then
        echo "FAIL: packing the same build twice gave two different packages; diffoscope says:"
        diffoscope --text - --text-color never --max-text-report-size 30000 --max-diff-block-lines 40 --max-page-diff-block-lines 40 \
            "$deb" "$again" || true
        exit 1
    fi

    # Equal is not enough: a fixed time that is not the source's would pass
    # the comparison. Every entry, the package's own members and every file
    # in control.tar and data.tar, carries the source's time, and the
    # members have the mode dpkg-deb gives them.
    local expected wrong
    expected=$(source_time)
    wrong=$(python3 - "$deb" "$expected" <<'PY'
import io, sys, tarfile
deb, expected = sys.argv[1], int(sys.argv[2])
data = open(deb, "rb").read()
offset = 8
while offset < len(data):
    header = data[offset:offset + 60]
    name = header[:16].decode().strip()
    time, mode = int(header[16:28]), header[40:48].decode().strip()
    size = int(header[48:58])
    if time != expected or mode != "100644":
        print(f"{name}: time {time}, mode {mode}")
    if name.startswith(("control.tar", "data.tar")):
        with tarfile.open(fileobj=io.BytesIO(data[offset + 60:offset + 60 + size])) as members:
            for member in members:
                if member.mtime != expected:
                    print(f"{name} {member.name}: time {member.mtime}")
    offset += 60 + size + size % 2
PY
    )
    [ -z "$wrong" ] || fail "entries of the package lack the source's time $expected or mode 100644:"$'\n'"$wrong"
    rm -rf "$again_dir"
    echo "The same build packed twice gives the same package, dated $expected: $(sha256sum "$deb" | cut -d' ' -f1)"
}

case $mode in
    contents) contents ;;
    install) install_and_run ;;
    reproducible) reproducible ;;
    *) echo "usage: $0 contents|install|reproducible BUILD-DIR DEB-DIR VERSION" >&2; exit 2 ;;
esac
