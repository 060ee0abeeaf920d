# Sourced by the window tests that need an X server of their own (to stop it, or to run it as
# another user). start_x_server [COMMAND PREFIX...] -- [XVFB ARGUMENTS...] starts Xvfb, sets
# `display` to its number and `server` to its process id, and stops it when the script ends
# (a script with a trap of its own calls stop_x_server there). The server takes a free display
# number itself and writes it to a file.
start_x_server() {
    local prefix=() arguments=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do prefix+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    arguments=("$@")
    x_server_number_file=$(mktemp)
    x_server_log=$(mktemp)
    "${prefix[@]}" Xvfb -displayfd 3 -nolisten tcp "${arguments[@]}" 3>"$x_server_number_file" \
        >"$x_server_log" 2>&1 &
    server=$!
    trap stop_x_server EXIT
    # A machine busy with other tests may keep the server's start waiting for a while.
    for _ in $(seq 600); do
        [ -s "$x_server_number_file" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    display=$(tr -dc 0-9 < "$x_server_number_file")
    if [ -z "$display" ]; then
        echo "the X server did not start; it said:"
        cat "$x_server_log"
        exit 1
    fi
}

stop_x_server() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -f "$x_server_number_file" "$x_server_log"
}
