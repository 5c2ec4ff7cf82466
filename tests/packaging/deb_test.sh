#!/usr/bin/env bash
# Builds and checks the Debian package.
#
#   deb_test.sh contents BUILD-DIR DEB-DIR VERSION
#       Runs cpack into DEB-DIR and checks the package's name, control
#       fields and file list.
#   deb_test.sh install BUILD-DIR DEB-DIR VERSION
#       Installs that package with dpkg, starts the installed program on a
#       private X server, then removes the package and checks it left
#       nothing behind. Only root can do that: anyone else gets exit code 77,
#       which ctest reports as skipped.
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

# Without dpkg the install mode skips, so a missing dpkg is only reported
# where the architecture is really needed.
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
    local depends names
    depends=$(dpkg-deb -f "$deb" Depends)
    names=$(tr ',|' '\n' <<<"$depends" | awk '{print $1}')
    for needed in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 \
        fonts-tlwg-loma fonts-tlwg-kinnari fonts-tlwg-umpush fonts-urw-base35; do
        if ! grep -qxF "$needed" <<<"$names"; then
            echo "FAIL: Depends lacks $needed: '$depends'"
            status=1
        fi
    done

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
    [ $status -eq 0 ] && echo "Package $deb checked:" && dpkg-deb -I "$deb"
    return $status
}

# Starts a private X server on a display number nobody uses and sets
# xvfb_pid and display. Another test may grab the same free number at the
# same moment; the loser's server exits at once, so it moves on to the next.
start_xvfb() {
    local n
    for n in $(seq 90 199); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            if [ -e "/tmp/.X11-unix/X$n" ]; then
                display=$n
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    return 1
}

install_and_run() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: installing a package needs root"
        exit 77
    fi
    if ! command -v dpkg >/dev/null; then
        echo "SKIP: no dpkg on this machine"
        exit 77
    fi
    [ -f "$deb" ] || fail "$deb is missing; packaging.deb.contents makes it"
    command -v Xvfb >/dev/null || fail "Xvfb is missing: install Debian's xvfb"
    command -v xdotool >/dev/null || fail "xdotool is missing: install Debian's xdotool"

    # Globals, not locals: start_xvfb sets them, and the exit trap runs
    # after this function has returned.
    xvfb_pid=""
    display=""
    cleanup() {
        if [ -n "${xvfb_pid:-}" ]; then
            kill "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
        fi
        # Never leave the package installed, whatever failed.
        if [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == *" installed" ]]; then
            dpkg -r "$package" >/dev/null 2>&1 || true
        fi
    }
    trap cleanup EXIT

    # dpkg does not fetch dependencies; they are all on a machine set up by
    # tools/setup-packages, and a missing one is worth a failure here.
    dpkg -i "$deb" || fail "dpkg -i $deb failed"
    [ -x /usr/bin/zumo-vellacor ] || fail "/usr/bin/zumo-vellacor was not installed"
    [ -f /usr/share/applications/studio.pell.ZumoVellacor.desktop ] ||
        fail "the desktop entry was not installed"

    start_xvfb || fail "could not start Xvfb on any free display"

    # The program runs until its windows are closed, so a healthy start ends
    # with timeout stopping it (exit code 124). Exiting by itself this soon,
    # with any code, means it did not start properly.
    local status=0 windows=""
    DISPLAY=":$display" timeout 5 /usr/bin/zumo-vellacor &
    local program=$!
    # While it runs, its main window must show up on the display, with the
    # window class that the desktop entry promises: that is how docks and
    # task bars tie the running window to the entry and its icon.
    local wm_class
    wm_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/studio.pell.ZumoVellacor.desktop)
    [ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
    for _ in $(seq 40); do
        windows=$(DISPLAY=":$display" xdotool search --onlyvisible --class "^$wm_class\$" 2>/dev/null || true)
        [ -n "$windows" ] && break
        sleep 0.1
    done
    for window in $windows; do
        echo "Window shown: $(DISPLAY=":$display" xdotool getwindowname "$window" 2>/dev/null || true)"
    done
    wait "$program" || status=$?
    [ $status -eq 124 ] || fail "zumo-vellacor exited with status $status instead of running on"
    [ -n "$windows" ] || fail "the program showed no window of class $wm_class within 4 seconds"

    dpkg -r "$package" || fail "dpkg -r $package failed"
    [ ! -e /usr/bin/zumo-vellacor ] || fail "/usr/bin/zumo-vellacor is still there after removal"
    [ ! -e /usr/share/applications/studio.pell.ZumoVellacor.desktop ] ||
        fail "the desktop entry is still there after removal"
    if [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == *" installed" ]]; then
        fail "dpkg still lists $package as installed"
    fi
    echo "Installed, started and removed $deb"
}

case $mode in
    contents) contents ;;
    install) install_and_run ;;
    *) echo "usage: $0 contents|install BUILD-DIR DEB-DIR VERSION" >&2; exit 2 ;;
esac
