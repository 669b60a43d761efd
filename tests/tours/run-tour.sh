#!/usr/bin/env bash
# Runs one tour: a fresh kovanto-sandbox (free ports, its own object store), a
# fresh app home, and `kovanto --headless --script` against them. The
# screenshots and the sandbox's request log (each request with the file that
# answered it) go to OUTPUT/tours/<script name>/. The exit code is kovanto's:
# 0 when every step passed, 1 when a step failed or an answer of the sandbox
# told of another member, thing or page than asked; a crash gives another code.
#
#   run-tour.sh KOVANTO SANDBOX DATA_DIR PHOTOS_DIR OUTPUT_DIR SCRIPT [CHAT_PEER]
#
# With CHAT_PEER (the kovanto-chat-peer program) the sandbox also starts its
# Prosody, the peer leaves its messages and friend request there, and the app
# is pointed at that chat server and trusts its CA.
set -euo pipefail

if [ $# -ne 6 ] && [ $# -ne 7 ]; then
    echo "usage: run-tour.sh KOVANTO SANDBOX DATA_DIR PHOTOS_DIR OUTPUT_DIR SCRIPT [CHAT_PEER]" >&2
    exit 2
fi
kovanto=$1 sandbox=$2 data=$3 photos=$4 output=${KV_TEST_OUTPUT:-$5} script=$6 peer=${7:-}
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

# The sandbox prints its port, then the store's upload address (and with
# chat, the chat server's HOST:PORT and its CA file).
mkfifo "$work/ports"
chat_option=()
[ -n "$peer" ] && chat_option=(--chat)
"$sandbox" --port 0 --store-port 0 --data "$data" "${chat_option[@]}" >"$work/ports" 2>"$shots/sandbox.log" &
sandbox_pid=$!
port= upload= chat= chat_ca=
{
    read -r -t 30 port && read -r -t 30 upload &&
        { [ -z "$peer" ] || { read -r -t 30 chat && read -r -t 30 chat_ca; }; }
} <"$work/ports" || true
if [ -z "$port" ] || [ -z "$upload" ] || { [ -n "$peer" ] && [ -z "$chat_ca" ]; }; then
    echo "run-tour: the sandbox did not start; its log:" >&2
    cat "$shots/sandbox.log" >&2
    exit 3
fi
chat_args=()
if [ -n "$peer" ]; then
    "$peer" --chat "$chat" --chat-ca "$chat_ca" >"$shots/chat-peer.log" 2>&1 || {
        echo "run-tour: the chat peer failed:" >&2
        cat "$shots/chat-peer.log" >&2
        exit 3
    }
    chat_args=(--chat "$chat" --chat-ca "$chat_ca")
fi

# The phone's address book: the sample contacts beside the sample answers.
contacts=()
if [ -f "$data/contacts.json" ]; then contacts=(--contacts "$data/contacts.json"); fi
status=0
KOVANTO_UPLOAD=$upload "$kovanto" --headless --home "$work/home" --api "http://127.0.0.1:$port/" \
    --photos "$photos" --screenshots "$shots" --script "$script" "${chat_args[@]}" "${contacts[@]}" || status=$?
if [ "$status" -ne 0 ]; then
    echo "run-tour: $name failed (exit code $status); the sandbox's requests are in $shots/sandbox.log" >&2
    tail -n 20 "$shots/sandbox.log" >&2
    exit "$status"
fi

# Every answer tells of what its request asked for: no other member's lists,
# no other thing's comments, no first page again for a later one.
python3 "$(dirname "$0")/../tools/check_sandbox_log.py" "$data" "$shots/sandbox.log" >&2 || status=1

# Two shots of one picture show one screen twice, as if a step had done
# nothing: each needs the script's word why, a comment "# same picture as
# EARLIER-SHOT" (the earlier shot's name without ".png").
# In the order they were taken.
repeats=$(cd "$shots" && find . -maxdepth 1 -name '*.png' -printf '%T@ %f\n' | sort -n | cut -d' ' -f2- |
    while read -r shot; do printf '%s %s\n' "$(sha256sum <"$shot" | cut -d' ' -f1)" "$shot"; done |
    awk '{ if ($1 in first) print first[$1], $2; else first[$1] = $2 }')
while read -r earlier later; do
    [ -n "$earlier" ] || continue
    if ! grep -q "^# same picture as ${earlier%.png}\b" "$script"; then
        echo "run-tour: $name: $later is the same picture as $earlier (say why with \"# same picture as ${earlier%.png}\")" >&2
        status=1
    fi
done <<<"$repeats"
exit "$status"
