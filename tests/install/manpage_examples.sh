#!/bin/sh
# Usage: manpage_examples.sh PRECONV GROFF PAGE CLI WORKDIR
# Renders the manual page as man shows it and runs every command of its
# examples, exactly as printed, in a scratch folder where the files the
# examples name exist. Fails on the first command that does not succeed.
set -eu
preconv=$1 groff=$2 page=$3 cli=$4 work=$5

rm -rf "$work"
mkdir -p "$work/bin"
ln -s "$cli" "$work/bin/tarvelon-cli"
printf '%s\n' "Анна Иванова" "Борис Петров" "Вера Сидорова" > "$work/names.txt"

commands=$("$preconv" "$page" | "$groff" -man -Tutf8 2>/dev/null | col -b \
    | sed -n '/^ПРИМЕРЫ/,/^[^[:space:]]/p' | sed -n 's/^[[:space:]]*\(tarvelon-cli .*\)$/\1/p')
[ -n "$commands" ] || { echo "no examples found in $page"; exit 1; }

count=0
cd "$work"
# The board runs until stopped: it is started on this computer alone, on a
# port the system picks, and stopped with Ctrl-C once it says it is open.
run_board() {
    PATH="$work/bin:$PATH" sh -c "exec $1 --port 0 --bind 127.0.0.1" < /dev/null > /dev/null 2> board.err &
    board=$!
    tries=0
    until grep -q "табло открыто" board.err; do
        kill -0 "$board" 2> /dev/null || { cat board.err; return 1; }
        tries=$((tries + 1))
        [ "$tries" -le 3000 ] || { kill "$board"; return 1; }
        sleep 0.02
    done
    kill -INT "$board"
    wait "$board"
}

while IFS= read -r line; do
    echo "\$ $line"
    case $line in
    *--board*) run_board "$line" || { echo "failed: $line"; exit 1; } ;;
    *) PATH="$work/bin:$PATH" sh -c "$line" > /dev/null || { echo "failed: $line"; exit 1; } ;;
    esac
    count=$((count + 1))
done <<LINES
$commands
LINES
[ "$count" -ge 5 ] || { echo "expected at least 5 examples, ran $count"; exit 1; }
