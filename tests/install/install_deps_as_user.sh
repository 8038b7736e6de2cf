#!/usr/bin/env bash
# Runs install-deps --test as the unprivileged user "nobody" and expects exit 0 and no output
# at all. Exit 77 (skipped) when not root: only root can become another user.
set -u
script=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root to run install-deps as another user" >&2
    exit 77
fi
out=$(runuser -u nobody -- "$script" --test 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
    echo "install-deps --test as nobody: exit $status, output:"
    printf '%s\n' "$out"
    exit 1
fi
