# Sourced by scripts/test: starts a private X server (Xvfb) and a PulseAudio server with a
# null sink for the end-to-end tests, exports DISPLAY and PULSE_SERVER, and stops both on exit.

services_dir=$(mktemp -d /tmp/vardule-services.XXXXXX)

stop_services() {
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
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$services_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Xvfb did not start" >&2
    cat "$services_dir/xvfb.log" >&2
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
