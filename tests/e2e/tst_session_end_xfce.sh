#!/bin/bash
# A teacher logs out of a real Xfce session (xfce4-session on a private Xvfb, with its own
# session bus) while Vardule runs, once with the main window shown and once during a run. Each
# time the total changed since the start must be in the settings file afterwards, and Vardule
# must have ended by itself with status 0.
# Usage: tst_session_end_xfce.sh VARDULE
set -uo pipefail
vardule=$1
failures=0
say() { printf '%s\n' "$*"; }

# A display number no X server has taken, here or in another root on this machine (a chroot
# shares the abstract sockets, which X clients try first).
free_display() {
    local n=$1
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] ||
        grep -q " @/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; do n=$((n + 1)); done
    echo "$n"
}

# Retries a command every 0.1 s, up to $1 times.
wait_for() {
    local tries=$1
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# What a case started goes with it, whatever its outcome: Vardule, the X server and the whole
# session (the session manager, what it started, and the buses and daemons they started).
end_case() {
    [ -n "$vardule_pid" ] && kill -KILL "$vardule_pid" 2>/dev/null
    [ -n "$session" ] && pkill -KILL -s "$session" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}

# One logout, in a subshell of its own; $1 "window" or "run".
logout_case() {
    local mode=$1 n wm env main status
    work="" xvfb="" session="" vardule_pid=""
    trap end_case EXIT
    work=$(mktemp -d /tmp/vardule-session.XXXXXX)
    mkdir -p "$work/home/.config/Norvane/Vardule" "$work/runtime"
    chmod 700 "$work/runtime"
    printf '[General]\nTotalTime=300\nTypeInc=1\n' >"$work/home/.config/Norvane/Vardule/4.conf"
    n=$(free_display 230)
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    export DISPLAY=":$n" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    export XDG_CONFIG_HOME="$work/home/.config"
    unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
    wait_for 100 xdpyinfo && kill -0 "$xvfb" 2>/dev/null ||
        { say "FAIL ($mode): Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
    # A session of its own (its id is the session manager's process id), so that all it
    # started can be found at the end.
    setsid dbus-run-session -- xfce4-session >"$work/session.log" 2>&1 &
    session=$!
    # The session is up once its window manager has named itself; Vardule is started with the
    # window manager's environment, as the session's launcher would start it.
    wait_for 200 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" &&
        wm=$(pgrep -n -x xfwm4) || { say "FAIL ($mode): no Xfce session"; cat "$work/session.log"; return 1; }
    env=$(tr '\0' '\n' <"/proc/$wm/environ" | grep -E '^(SESSION_MANAGER|DBUS_SESSION_BUS_ADDRESS)=')
    # shellcheck disable=SC2046
    export $env
    "$vardule" >"$work/vardule.log" 2>&1 &
    vardule_pid=$!
    # A search fails as a whole when one of the windows it walks goes away meanwhile, which the
    # session's own programs do while they start: searched again until it names the window.
    main=""
    for ((i = 0; i < 150; i++)); do
        main=$(xdotool search --onlyvisible --name '^Vardule 4.2$' 2>/dev/null | tail -n 1)
        [ -n "$main" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || { say "FAIL ($mode): no main window"; cat "$work/vardule.log"; return 1; }
    # Past the counting direction and the beeps' switch, to the hours of the total: one more.
    xdotool windowactivate --sync "$main" key --clearmodifiers Tab Tab Up
    wait_for 50 sh -c "'$vardule' --status | grep -qx 'closed 01:05:00'" ||
        { say "FAIL ($mode): the total did not change: $("$vardule" --status)"; return 1; }
    if [ "$mode" = run ]; then
        "$vardule" --run >/dev/null
        wait_for 50 sh -c "'$vardule' --status | grep -q '^running '" ||
            { say "FAIL ($mode): no run"; return 1; }
    fi
    local started=$SECONDS
    xfce4-session-logout --logout --fast
    # The session manager asks every client to save, waits for all of them, then tells them to
    # end: on a busy machine that took 9 to 18 s, most of it waiting for Xfce's own programs.
    for ((i = 0; i < 600; i++)); do kill -0 "$vardule_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$vardule_pid" 2>/dev/null; then
        say "FAIL ($mode): Vardule still runs 60 s after the logout"
        kill -KILL "$vardule_pid"
    fi
    wait "$vardule_pid"
    status=$?
    say "$mode: Vardule ended $((SECONDS - started)) s after the logout, status $status"
    grep -q '^TotalTime=3900$' "$XDG_CONFIG_HOME/Norvane/Vardule/4.conf" ||
        { say "FAIL ($mode): the total was not saved"; cat "$XDG_CONFIG_HOME/Norvane/Vardule/4.conf"; status=1; }
    [ "$status" -eq 0 ] || { say "FAIL ($mode): Vardule said:"; cat "$work/vardule.log"; }
    vardule_pid=""
    return "$status"
}

for mode in window run; do
    (logout_case "$mode") || failures=$((failures + 1))
done
[ "$failures" -eq 0 ] && say "PASS" || say "$failures case(s) failed"
exit $((failures != 0))
