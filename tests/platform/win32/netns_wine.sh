#!/bin/sh
# Runs a Windows test program under Wine inside a network namespace with one end of a veth pair
# (10.77.0.2/24; the other end, 10.77.0.1/24, in a second namespace). Wine's server and its
# services start inside the namespace, in a prefix of their own, so the program sees that
# namespace's interfaces. Exit 77 (skipped) when not root.
#   netns_wine.sh WINE PREFIX PROGRAM [ARGS...]
set -eu
if [ "$(id -u)" -ne 0 ]; then
    echo "network namespaces need root: skipped"
    exit 77
fi
wine=$1
prefix=$2
shift 2
inside_ns=kestro-wine-in-$$
outside_ns=kestro-wine-out-$$
cleanup() {
    ip netns del "$inside_ns" 2>/dev/null || true
    ip netns del "$outside_ns" 2>/dev/null || true
}
trap cleanup EXIT
ip netns add "$inside_ns"
ip netns add "$outside_ns"
ip link add kwo$$ netns "$outside_ns" type veth peer name kwi$$ netns "$inside_ns"
ip -n "$outside_ns" addr add 10.77.0.1/24 dev kwo$$
ip -n "$outside_ns" link set kwo$$ up
ip -n "$inside_ns" addr add 10.77.0.2/24 dev kwi$$
ip -n "$inside_ns" link set kwi$$ up
ip -n "$inside_ns" link set lo up
ip netns exec "$inside_ns" env WINEPREFIX="$prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" KESTRO_NETNS_INTERFACE=kwi$$ \
    sh -c 'wineboot -i </dev/null >/dev/null 2>&1; "$@"; rc=$?; wineserver -k; wineserver -w; exit $rc' \
    sh "$wine" "$@"
