#!/usr/bin/env bash
# Checks the Debian package that scripts/package makes, named by VARDULE_PACKAGE: its contents at
# the standard places, its dependencies, the desktop entries and AppStream data (validated), the
# icons found by name in the hicolor theme, and the installed Vardule and vavedav started on the
# X server (DISPLAY): each window titled as it should be and tied to its entry; Vardule ends on
# Ctrl+X with status 0. As root, the package is also really installed and removed, and must leave
# no file behind. Without a package (plain ctest) the check is skipped. VARDULE_ICON_SIZES lists
# the PNG icon sizes the build makes (CTest passes the build's list).
set -uo pipefail

deb=${VARDULE_PACKAGE:-}
if [ -z "$deb" ]; then
    echo "VARDULE_PACKAGE names no package (scripts/test makes one): skipped"
    exit 77
fi
deb=$(realpath "$deb")
read -r -a sizes <<<"${VARDULE_ICON_SIZES:-}"
if [ ${#sizes[@]} -eq 0 ]; then
    echo "VARDULE_ICON_SIZES names no icon sizes (CTest passes the build's list)"
    exit 1
fi

work=$(mktemp -d /tmp/vardule-package-check.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }
# check NAME COMMAND...: passes when the command succeeds.
check() {
    local name=$1
    shift
    if "$@"; then pass "$name"; else fail "$name"; fi
}

apps=(example.norvane.Vardule example.norvane.vavedav)
binaries=(Vardule vavedav)

# --- Contents at their standard places -------------------------------------------------------
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/list"
dbus_interface=/usr/share/dbus-1/interfaces/example.norvane.Vardule.Stopwatch.xml
expected=(/usr/bin/Vardule /usr/bin/vavedav /usr/share/doc/vardule/copyright
    /usr/share/doc/vardule/changelog.Debian.gz /usr/share/man/man1/Vardule.1.gz
    /usr/share/man/man1/vavedav.1.gz "$dbus_interface")
for app in "${apps[@]}"; do
    expected+=("/usr/share/applications/$app.desktop" "/usr/share/metainfo/$app.metainfo.xml"
        "/usr/share/icons/hicolor/scalable/apps/$app.svg")
    for size in "${sizes[@]}"; do
        expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
    done
done
missing=()
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/list" || missing+=("$path")
done
check "package holds the programs, entries, icons and metainfo" test ${#missing[@]} -eq 0
[ ${#missing[@]} -eq 0 ] || printf '  missing: %s\n' "${missing[@]}"
stray=$(grep -v -E '^/usr/(bin|share/(applications|metainfo|icons/hicolor|doc/vardule|man/man1|lintian/overrides|dbus-1/interfaces))(/|$)' \
    "$work/list" |
    grep -v -x -E '/|/usr/|/usr/share/|/usr/share/(icons|doc|man|lintian|dbus-1)/' || true)
check "package holds nothing else" test -z "$stray"
[ -z "$stray" ] || printf '  stray: %s\n' $stray

# --- Name, version and dependencies ----------------------------------------------------------
# The revision names the release the package is built on, and for: 4.2.0.1-1~deb12 on Debian 12.
release_tag=$(
    . /etc/os-release
    id=${ID:-}
    [ "$id" = debian ] && id=deb
    [ -n "$id" ] && [ -n "${VERSION_ID:-}" ] && echo "~$id$VERSION_ID"
)
version="4.2.0.1-1$release_tag"
check "package is vardule $version" test "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = \
    "Package: vardule Version: $version "
check "package names its home page" test "$(dpkg-deb -f "$deb" Homepage)" = \
    "https://norvane.example/vardule"
depends=$(dpkg-deb -f "$deb" Depends)
echo "  Depends: $depends"
for need in sound-theme-freedesktop libcanberra-pulse fonts-liberation qt6-translations-l10n \
    xdg-utils libqt6widgets6 libqt6multimedia6 libcanberra0; do
    check "depends on $need" grep -qE "(^|, )$need( |,|$)" <<<"$depends"
done

# --- Debian's own checks: lintian says no error and no warning ---------------------------------
if command -v lintian >/dev/null; then
    said=$(lintian --fail-on none "$deb" 2>&1)
    check "lintian finds no error and no warning" test -z "$(grep -E '^(E|W): ' <<<"$said")"
    [ -z "$said" ] || echo "$said"
else
    fail "lintian is installed (scripts/install-deps --with-tests)"
fi
# The D-Bus interface's description names the interface Vardule offers, under its application id.
# (Each file is read whole before it is searched: a search that stops at the first match would
# cut the pipe short, and pipefail would take the writer's broken pipe for a failure.)
interface_named() {
    local xml
    xml=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ".$dbus_interface") &&
        grep -q '<interface name="example.norvane.Vardule.Stopwatch">' <<<"$xml"
}
check "the D-Bus interface is described under the application id" interface_named
zcat_ok() { dpkg-deb --fsys-tarfile "$deb" | tar -xO "./$1" | gzip -t; }
check "changelog.Debian.gz is gzip" zcat_ok usr/share/doc/vardule/changelog.Debian.gz
changelog_names_version() {
    local changelog
    changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vardule/changelog.Debian.gz |
        gzip -dc) && [[ "${changelog%%$'\n'*}" == "vardule ($version) "* ]]
}
check "the changelog's entry is this package's version" changelog_names_version

# --- Entries, AppStream data and icons, from the unpacked files --------------------------------
root="$work/root"
dpkg -x "$deb" "$root"
for app in "${apps[@]}"; do
    entry="$root/usr/share/applications/$app.desktop"
    said=$(desktop-file-validate "$entry" 2>&1)
    check "$app.desktop is valid, with no warning" test $? -eq 0 -a -z "$said"
    [ -z "$said" ] || echo "$said"
    said=$(appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" 2>&1)
    status=$?
    check "$app.metainfo.xml is valid, with no warning" \
        test $status -eq 0 -a -z "$(grep -E '^(W|E):' <<<"$said")"
    [ $status -eq 0 ] || echo "$said"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    check "$app: icon named $icon" test "$icon" = "$app"
    for size in "${sizes[@]}"; do
        png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
        check "$app: ${size}x${size} icon is ${size}x${size}" \
            test "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}"
    done
    check "$app: scalable icon is an SVG" \
        grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg"
    exec_name=$(sed -n 's/^Exec=//p' "$entry")
    check "$app: Exec=$exec_name is installed" test -x "$root/usr/bin/$exec_name"
    check "$app: metainfo launches $app.desktop" \
        grep -qF "<launchable type=\"desktop-id\">$app.desktop</launchable>" \
        "$root/usr/share/metainfo/$app.metainfo.xml"
    check "$app: metainfo gives release 4.2.0.1" \
        grep -q '<release version="4.2.0.1"' "$root/usr/share/metainfo/$app.metainfo.xml"
done

# --- The installed programs on the X server ----------------------------------------------------
# window_of PID: the id of the visible window of the process, once it is there (10 s at most).
window_of() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# net_wm_name WINDOW: the title the desktop shows.
net_wm_name() {
    xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}
# wm_class WINDOW: the class part of WM_CLASS, which StartupWMClass names.
wm_class() {
    xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p'
}

# has_property WINDOW NAME: whether the window carries the property.
has_property() {
    local said
    said=$(xprop -id "$1" -notype "$2" 2>&1) || return 1
    [[ $said != *"not found"* && $said != *"no such atom"* ]]
}

# try_programs BIN_DIR LABEL: starts the installed Vardule and vavedav from BIN_DIR.
try_programs() {
    local bin=$1 label=$2 home="$work/home-$2"
    mkdir -p "$home"
    local env=(env HOME="$home" XDG_CONFIG_HOME="$home/.config" ASAN_OPTIONS= LSAN_OPTIONS=)

    "${env[@]}" "$bin/Vardule" >"$work/vardule-$label.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    local window
    if ! window=$(window_of "$pid"); then
        fail "$label Vardule opens its main window"
        cat "$work/vardule-$label.log"
        return
    fi
    pass "$label Vardule opens its main window"
    sleep 0.5
    check "$label Vardule's window is titled \"Vardule 4.2\"" \
        test "$(net_wm_name "$window")" = "Vardule 4.2"
    local entry_class
    entry_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/example.norvane.Vardule.desktop")
    check "$label Vardule's window class is its entry's ($entry_class)" \
        test "$(wm_class "$window")" = "$entry_class"
    check "$label Vardule's window has its icon" has_property "$window" _NET_WM_ICON
    # As the teacher does it: the window active (the window manager hands it the keyboard),
    # then the keys typed.
    timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null
    xdotool key --delay 60 ctrl+x
    local status=124
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            break
        fi
        sleep 0.1
    done
    check "$label Vardule ends on Ctrl+X with status 0 (was $status)" test "$status" -eq 0

    "${env[@]}" "$bin/vavedav" >"$work/vavedav-$label.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    if ! window=$(window_of "$pid"); then
        fail "$label vavedav opens its window"
        cat "$work/vavedav-$label.log"
        return
    fi
    pass "$label vavedav opens its window"
    sleep 0.5
    entry_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/example.norvane.vavedav.desktop")
    check "$label vavedav's window class is its entry's ($entry_class)" \
        test "$(wm_class "$window")" = "$entry_class"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

if [ -z "${DISPLAY:-}" ]; then
    fail "an X server to start the programs on (DISPLAY)"
else
    try_programs "$root/usr/bin" unpacked
fi

# --- A real install and removal, where the check runs as root ----------------------------------
if [ "$(id -u)" -eq 0 ]; then
    if [[ "$(dpkg-query -W -f='${Status}' vardule 2>/dev/null)" == *"install ok installed"* ]]; then
        echo "  vardule is already installed here: the install check would remove it; skipped"
    else
        if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" \
            >"$work/install.log" 2>&1; then
            pass "apt-get installs the package"
            check "installed: entries in the menu's folder" test -f \
                /usr/share/applications/example.norvane.Vardule.desktop -a -f \
                /usr/share/applications/example.norvane.vavedav.desktop
            [ -n "${DISPLAY:-}" ] && try_programs /usr/bin installed
            DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vardule >"$work/remove.log" 2>&1
            check "apt-get removes the package" test $? -eq 0
            left=()
            while read -r path; do
                [ -f "$path" ] && left+=("$path")
            done <"$work/list"
            check "removal leaves no file behind" test ${#left[@]} -eq 0
            [ ${#left[@]} -eq 0 ] || printf '  left: %s\n' "${left[@]}"
        else
            fail "apt-get installs the package"
            cat "$work/install.log"
        fi
    fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
