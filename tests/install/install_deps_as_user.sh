#!/usr/bin/env bash
# Runs install-deps --test as the unprivileged user "nobody": on this machine, which has every
# package, it gives no word and exit 0. Then with dpkg answering for every package as it does
# while another apt run is under way (triggers pending or awaited: still installed, so still
# quiet) and as it does for a removed package (named as missing, exit 1). Exit 77 (skipped) when
# not root: only root can become another user.
set -u
script=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root to run install-deps as another user" >&2
    exit 77
fi
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
chmod 755 "$fake"
printf '#!/bin/sh\nprintf "%%s" "$KESTRO_FAKE_DPKG_STATUS"\n' >"$fake/dpkg-query"
chmod 755 "$fake/dpkg-query"

failed=0
# expect STATUS-OR-EMPTY EXIT WORDS: runs install-deps as nobody (with the fake dpkg-query when
# a status is given) and expects that exit status and output holding WORDS (none when empty).
expect() {
    local status=$1 exit_wanted=$2 words=$3 out code
    if [ -n "$status" ]; then
        out=$(runuser -u nobody -- env PATH="$fake:$PATH" KESTRO_FAKE_DPKG_STATUS="$status" \
            "$script" --test 2>&1)
    else
        out=$(runuser -u nobody -- "$script" --test 2>&1)
    fi
    code=$?
    if [ "$code" -ne "$exit_wanted" ] || { [ -z "$words" ] && [ -n "$out" ]; } ||
        { [ -n "$words" ] && [[ "$out" != *"$words"* ]]; }; then
        echo "install-deps --test as nobody, dpkg saying '${status:-(the real one)}':"
        echo "  exit $code (wanted $exit_wanted), output:"
        printf '%s\n' "$out"
        failed=1
    fi
}
expect "" 0 ""
expect "install ok triggers-pending" 0 ""
expect "install ok triggers-awaited" 0 ""
expect "deinstall ok config-files" 1 "These packages are missing:"
exit $failed
