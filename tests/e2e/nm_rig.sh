#!/bin/bash
# The real network manager with its OpenVPN plug-in, for the dial-up end-to-end test.
#
#   nm_rig.sh up DIR     builds the rig, its files and logs in DIR (an empty folder), and
#                        writes DIR/rig.env (NAME=value a line, the value as it is, spaces
#                        and all) once the manager is ready
#   nm_rig.sh down DIR   ends everything "up" started, by process id, and deletes the namespaces
#
# Two network namespaces joined by a veth pair: the client side runs NetworkManager on a private
# system bus; the server side runs an OpenVPN server that checks a user name and password.
# Nothing of the host's network, its system bus or its services is touched. The client side
# has no IPv6, so that a tunnel carries only what a test sends through it.
#
# What the manager needs to run this way, without systemd, udev or the host's bus:
# - /sys read-only in its mount namespace: it then runs without udev; with /sys writable every
#   device stays unmanaged, waiting for udev to announce it;
# - a private /run whose dbus/system_bus_socket leads to the private bus: openvpn runs its --up
#   helper with a stripped environment, and the helper reaches the manager over that path only;
# - a gateway on the carrier's profile: a VPN needs a primary connection underneath.
#
# Profiles made here (ids in rig.env): the carrier's wired profile, up; a VPN profile of the
# working server ("RIG_VPN") whose password the manager asks an agent for on each activation
# and whose plug-in data names another user ("bob", whom the server does not admit);
# and one of a port where nothing answers ("RIG_DEAD_VPN"), which times out after
# RIG_DEAD_TIMEOUT seconds. The server appends each "user password" it is offered to
# RIG_AUTH_LOG and admits only RIG_USER with RIG_PASSWORD.
set -u
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

usage() {
    echo "usage: $0 up|down DIR" >&2
    exit 2
}
[ $# = 2 ] || usage
cmd=$1
W=$(cd "$2" 2>/dev/null && pwd) || {
    echo "no folder $2" >&2
    exit 2
}

wait_for() { # wait_for SECONDS CMD... : polls every 0.1 s, bounded
    local n=$(($1 * 10))
    shift
    for _ in $(seq 1 $n); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

down() {
    [ -f "$W"/rig.pids ] || return 0
    # shellcheck disable=SC1091
    . "$W"/rig.pids
    [ -n "${NM_PID:-}" ] && kill "$NM_PID" 2>/dev/null
    [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null
    [ -n "${NM_PID:-}" ] && wait_for 5 sh -c "! kill -0 $NM_PID"
    # what the manager started in the namespaces (plug-in service, openvpn client), by id
    for ns in ${CLIENT_NS:-} ${SERVER_NS:-}; do
        for p in $(ip netns pids "$ns" 2>/dev/null); do kill "$p" 2>/dev/null; done
    done
    for ns in ${CLIENT_NS:-} ${SERVER_NS:-}; do
        wait_for 2 sh -c "[ -z \"\$(ip netns pids $ns 2>/dev/null)\" ]" ||
            for p in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$p" 2>/dev/null; done
    done
    [ -n "${BUS_PID:-}" ] && kill "$BUS_PID" 2>/dev/null
    for ns in ${CLIENT_NS:-} ${SERVER_NS:-}; do ip netns del "$ns" 2>/dev/null; done
    rm -f "$W"/rig.pids
    return 0
}

if [ "$cmd" = down ]; then
    down
    exit 0
fi
[ "$cmd" = up ] || usage

fail() {
    echo "rig: $*" >&2
    [ -f "$W"/nm.log ] && tail -15 "$W"/nm.log >&2
    down
    exit 1
}

for f in /usr/sbin/NetworkManager /usr/bin/nmcli /usr/sbin/openvpn \
    /usr/lib/NetworkManager/nm-openvpn-service /usr/bin/dbus-daemon /usr/bin/openssl; do
    [ -x "$f" ] || {
        echo "rig: $f is missing (scripts/install-deps --test installs it)" >&2
        exit 3
    }
done

S=$$
CLIENT_NS=kestro-nm-$S-a
SERVER_NS=kestro-nm-$S-b
CARRIER=knm$S
PEER=knmp$S
BUS=$W/system_bus_socket
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$BUS
mkdir -p "$W"/conn "$W"/conf.d "$W"/sysconf.d "$W"/varlib
echo "CLIENT_NS=$CLIENT_NS SERVER_NS=$SERVER_NS" >"$W"/rig.pids

ip netns add "$CLIENT_NS" && ip netns add "$SERVER_NS" &&
    ip link add "$CARRIER" netns "$CLIENT_NS" type veth peer name "$PEER" netns "$SERVER_NS" &&
    ip -n "$CLIENT_NS" link set lo up && ip -n "$SERVER_NS" link set lo up &&
    ip netns exec "$CLIENT_NS" sh -c 'echo 1 >/proc/sys/net/ipv6/conf/all/disable_ipv6 &&
        echo 1 >/proc/sys/net/ipv6/conf/default/disable_ipv6' &&
    ip -n "$SERVER_NS" addr add 10.213.0.2/24 dev "$PEER" &&
    ip -n "$SERVER_NS" link set "$PEER" up || fail "network namespaces"

# The private bus: anyone may own any name and talk to anyone.
cat >"$W"/bus.conf <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$BUS</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
setsid dbus-daemon --config-file="$W"/bus.conf --nofork --nopidfile \
    </dev/null >"$W"/bus.log 2>&1 &
echo "BUS_PID=$!" >>"$W"/rig.pids
wait_for 5 test -S "$BUS" || fail "the private bus did not start"

cat >"$W"/NM.conf <<EOF
[main]
plugins=keyfile
auth-polkit=false
dns=none
rc-manager=unmanaged
hostname-mode=none
no-auto-default=*
dhcp=internal
systemd-resolved=false
[keyfile]
path=$W/conn
[logging]
level=INFO
domains=ALL
EOF
cat >"$W"/start_nm.sh <<EOF
#!/bin/sh
set -e
mount -t tmpfs kestro-nm-run /run
mkdir -p /run/NetworkManager /run/dbus
ln -s $BUS /run/dbus/system_bus_socket
mount --bind $W/varlib /var/lib/NetworkManager
mount -o remount,ro /sys
exec NetworkManager --no-daemon --debug --config=$W/NM.conf --config-dir=$W/conf.d \\
  --system-config-dir=$W/sysconf.d --state-file=$W/varlib/NetworkManager.state \\
  --intern-config=$W/varlib/NetworkManager-intern.conf \\
  --pid-file=/run/NetworkManager/NetworkManager.pid
EOF
chmod +x "$W"/start_nm.sh

# A small certificate authority, a server and a client certificate.
(cd "$W" &&
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key \
        -out ca.crt -days 2 -subj /CN=kestro-rig-ca &&
    for n in server client; do
        eku=clientAuth
        [ $n = server ] && eku=serverAuth
        printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=%s\n' \
            $eku >$n.ext &&
            openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout $n.key \
                -out $n.csr -subj /CN=kestro-rig-$n &&
            openssl x509 -req -in $n.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out $n.crt \
                -days 2 -extfile $n.ext || exit 1
    done) >"$W"/pki.log 2>&1 || fail "certificates"

RIG_USER=anna
RIG_PASSWORD='s3cret pass'
RIG_AUTH_LOG=$W/auth.log
: >"$RIG_AUTH_LOG"
# openvpn hands the offered user name and password over as a file of two lines
cat >"$W"/verify.sh <<EOF
#!/bin/sh
{ IFS= read -r user; IFS= read -r pass; } <"\$1"
printf '%s %s\n' "\$user" "\$pass" >>$RIG_AUTH_LOG
[ "\$user" = '$RIG_USER' ] && [ "\$pass" = '$RIG_PASSWORD' ]
EOF
chmod +x "$W"/verify.sh
ip netns exec "$SERVER_NS" setsid openvpn --server 10.214.0.0 255.255.255.0 --topology subnet \
    --dev tun --ca "$W"/ca.crt --cert "$W"/server.crt --key "$W"/server.key --dh none \
    --proto udp --local 10.213.0.2 --lport 1194 --keepalive 5 30 --verb 3 \
    --script-security 2 --auth-user-pass-verify "$W"/verify.sh via-file \
    </dev/null >"$W"/ovpn-server.log 2>&1 &
echo "SERVER_PID=$!" >>"$W"/rig.pids

ip netns exec "$CLIENT_NS" setsid unshare -m --propagation private "$W"/start_nm.sh \
    </dev/null >"$W"/nm.log 2>&1 &
echo "NM_PID=$!" >>"$W"/rig.pids
wait_for 20 sh -c 'nmcli -t -f RUNNING general | grep -qx running' ||
    fail "NetworkManager does not answer on the private bus"
wait_for 10 sh -c "nmcli -t -f DEVICE,STATE device | grep -qx '$CARRIER:disconnected'" ||
    fail "NetworkManager does not manage $CARRIER"

nmcli connection add type ethernet ifname "$CARRIER" con-name "Rig Carrier" autoconnect no \
    ipv4.method manual ipv4.addresses 10.213.0.1/24 ipv4.gateway 10.213.0.2 \
    ipv6.method disabled >/dev/null || fail "the carrier's profile"
timeout 40 nmcli --wait 30 connection up "Rig Carrier" >/dev/null 2>&1 ||
    fail "the carrier's profile does not come up"

RIG_VPN="Office VPN"
RIG_DEAD_VPN="Dead Server VPN"
RIG_DEAD_TIMEOUT=${RIG_DEAD_TIMEOUT:-4}
tls="ca=$W/ca.crt, cert=$W/client.crt, key=$W/client.key, cert-pass-flags=4, remote-cert-tls=server"
nmcli connection add type vpn vpn-type openvpn con-name "$RIG_VPN" autoconnect no \
    ipv4.never-default yes ipv6.method ignore vpn.data \
    "remote=10.213.0.2, port=1194, dev-type=tun, dev=tun0, connection-type=password-tls, \
username=bob, password-flags=2, $tls" >/dev/null || fail "the VPN profile"
nmcli connection add type vpn vpn-type openvpn con-name "$RIG_DEAD_VPN" autoconnect no \
    ipv4.never-default yes ipv6.method ignore vpn.timeout "$RIG_DEAD_TIMEOUT" vpn.data \
    "remote=10.213.0.2, port=1195, dev-type=tun, dev=tun1, connection-type=password-tls, \
password-flags=2, $tls" >/dev/null || fail "the dead server's VPN profile"

{
    echo "DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS"
    echo "RIG_CLIENT_NS=$CLIENT_NS"
    echo "RIG_SERVER_NS=$SERVER_NS"
    echo "RIG_CARRIER=$CARRIER"
    echo "RIG_VPN=$RIG_VPN"
    echo "RIG_DEAD_VPN=$RIG_DEAD_VPN"
    echo "RIG_DEAD_TIMEOUT=$RIG_DEAD_TIMEOUT"
    echo "RIG_USER=$RIG_USER"
    echo "RIG_PASSWORD=$RIG_PASSWORD"
    echo "RIG_AUTH_LOG=$RIG_AUTH_LOG"
    echo "RIG_SERVER_TUNNEL_ADDRESS=10.214.0.1"
} >"$W"/rig.env
exit 0
