#!/usr/bin/env bash
# Runs one tour: a fresh kovanto-sandbox (free ports, its own object store), a
# fresh app home, and `kovanto --headless --script` against them. The
# screenshots and the sandbox's request log (each request with the file that
# answered it) go to OUTPUT/tours/<script name>/. The exit code is kovanto's:
# 0 when every step passed, 1 when a step failed; a crash gives another code.
#
#   run-tour.sh KOVANTO SANDBOX DATA_DIR PHOTOS_DIR OUTPUT_DIR SCRIPT
set -euo pipefail

if [ $# -ne 6 ]; then
    echo "usage: run-tour.sh KOVANTO SANDBOX DATA_DIR PHOTOS_DIR OUTPUT_DIR SCRIPT" >&2
    exit 2
fi
kovanto=$1 sandbox=$2 data=$3 photos=$4 output=${KV_TEST_OUTPUT:-$5} script=$6
name=$(basename "$script" .script)
shots="$output/tours/$name"
rm -rf "$shots"
mkdir -p "$shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/kovanto-tour-$name-XXXXXX")

sandbox_pid=
cleanup() {
    if [ -n "$sandbox_pid" ]; then
        kill "$sandbox_pid" 2>/dev/null || true
        wait "$sandbox_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# A time-out's signal still stops the sandbox.
trap 'exit 143' TERM INT HUP

# The sandbox prints its port, then the store's upload address.
mkfifo "$work/ports"
"$sandbox" --port 0 --store-port 0 --data "$data" >"$work/ports" 2>"$shots/sandbox.log" &
sandbox_pid=$!
port= upload=
{ read -r -t 30 port && read -r -t 30 upload; } <"$work/ports" || true
if [ -z "$port" ] || [ -z "$upload" ]; then
    echo "run-tour: the sandbox did not start; its log:" >&2
    cat "$shots/sandbox.log" >&2
    exit 3
fi

# The phone's address book: the sample contacts beside the sample answers.
contacts=()
if [ -f "$data/contacts.json" ]; then contacts=(--contacts "$data/contacts.json"); fi
status=0
KOVANTO_UPLOAD=$upload "$kovanto" --headless --home "$work/home" --api "http://127.0.0.1:$port/" \
    --photos "$photos" --screenshots "$shots" --script "$script" "${contacts[@]}" || status=$?
if [ "$status" -ne 0 ]; then
    echo "run-tour: $name failed (exit code $status); the sandbox's requests are in $shots/sandbox.log" >&2
    tail -n 20 "$shots/sandbox.log" >&2
fi
exit "$status"
