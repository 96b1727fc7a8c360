# Sourced, for running a benchmark or a test program by hand: start_xvfb starts a private X
# server (Xvfb) with the openbox window manager, as on a teacher's desktop, and start_pulseaudio a
# PulseAudio server with a null sink "test"; they export DISPLAY, PULSE_SERVER and XDG_RUNTIME_DIR
# and stop on exit. CTest starts the same servers itself for the tests (tests/services).

services_tool=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/services/test-services
services_dir=$(mktemp -d /tmp/vardule-services.XXXXXX)

stop_services() {
    "$services_tool" down x11 "$services_dir" || true
    "$services_tool" down sound "$services_dir" || true
    rm -rf "$services_dir"
}
trap stop_services EXIT

# use_service NAME: starts it and exports its variables.
use_service() {
    "$services_tool" up "$1" "$services_dir" >/dev/null || return 1
    local name value
    while IFS='=' read -r name value; do
        export "$name=$value"
    done <"$services_dir/$1.env"
}

start_xvfb() { use_service x11; }
start_pulseaudio() { use_service sound; }
