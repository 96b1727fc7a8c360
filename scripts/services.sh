# Sourced by scripts/test: starts a private X server (Xvfb) with a window manager (openbox), as
# on a teacher's desktop, and a PulseAudio server with a null sink for the end-to-end tests,
# exports DISPLAY and PULSE_SERVER, and stops them all on exit.

services_dir=$(mktemp -d /tmp/vardule-services.XXXXXX)

stop_services() {
    [ -n "${openbox_pid:-}" ] && kill "$openbox_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    if [ -n "${PULSE_SERVER:-}" ]; then
        pactl exit >/dev/null 2>&1 || true
    fi
    rm -rf "$services_dir"
}
trap stop_services EXIT

start_xvfb() {
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    # -noreset: a server that resets when its last client leaves refuses connections meanwhile.
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$services_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    local up=0
    for _ in $(seq 50); do
        if xdpyinfo >/dev/null 2>&1; then
            up=1
            break
        fi
        sleep 0.1
    done
    if [ $up -eq 0 ]; then
        echo "Xvfb did not start" >&2
        cat "$services_dir/xvfb.log" >&2
        return 1
    fi
    start_openbox
}

# The window manager on the test X server; ready once it names itself on the root window.
start_openbox() {
    openbox --sm-disable >"$services_dir/openbox.log" 2>&1 &
    openbox_pid=$!
    for _ in $(seq 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            return 0
        fi
        sleep 0.1
    done
    echo "openbox did not start" >&2
    cat "$services_dir/openbox.log" >&2
    return 1
}

start_pulseaudio() {
    export XDG_RUNTIME_DIR="$services_dir/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
        --load="module-null-sink sink_name=test" \
        --load=module-native-protocol-unix >"$services_dir/pulse.log" 2>&1 || true
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    for _ in $(seq 50); do
        if pactl info >/dev/null 2>&1; then
            pactl set-default-sink test >/dev/null 2>&1 || true
            return 0
        fi
        sleep 0.1
    done
    echo "PulseAudio did not start" >&2
    cat "$services_dir/pulse.log" >&2
    return 1
}
