# The network of the tests with OLA as the outside peer: two network
# namespaces of the test's own, joined by a veth link whose ends carry
# loopback-range addresses (OLA 127.0.100.1, KVN 127.0.100.2, broadcast
# 127.0.100.255), with 127/8 routed over the link (route_localnet, and the
# local table's 127.0.0.0/8 route narrowed to 127.0.0.1) and a multicast
# route, since OLA's Art-Net and E1.31 plugins skip loopback interfaces.
# olad runs in the peer namespace as user olad (it refuses root) with a
# private config folder, only Art-Net and E1.31 enabled. Nothing of the
# machine's own network is touched: everything lives in the two namespaces,
# which the exit trap removes with what runs in them.
# Sourced by a test script before anything else; it sets test_name first.
# Needs root (ip netns, setpriv).

ola_peer_address=127.0.100.1
ola_kvn_address=127.0.100.2
ola_broadcast=127.0.100.255
ola_peer_netns=kvn-ola-$$-peer
ola_kvn_netns=kvn-ola-$$-kvn
ola_work=$(mktemp -d)
olad_pid=

ola_network_fail() {
  echo "$test_name: $*"
  [ -f "$ola_work/olad.log" ] && { echo "--- olad:"; tail -40 "$ola_work/olad.log"; }
  exit 1
}

# Ends what runs in a namespace of this test, then removes the namespace.
ola_remove_netns() {
  local netns=$1 running
  ip netns list 2>/dev/null | grep -q "^$netns\b" || return 0
  running=$(ip netns pids "$netns" 2>/dev/null)
  [ -n "$running" ] && kill -KILL $running 2>/dev/null
  ip netns del "$netns" 2>/dev/null
}

ola_network_cleanup() {
  if [ -n "$olad_pid" ]; then kill -TERM "$olad_pid" 2>/dev/null; fi
  ola_remove_netns "$ola_peer_netns"
  ola_remove_netns "$ola_kvn_netns"
  rm -rf "$ola_work"
}
trap ola_network_cleanup EXIT
trap 'exit 1' INT TERM HUP

# Namespaces an earlier run left behind when it was killed outright (no
# exit trap ran): their owner's process id is gone.
ola_remove_stale_namespaces() {
  local netns owner
  for netns in $(ip netns list 2>/dev/null | awk '/^kvn-ola-[0-9]+-(peer|kvn)( |$)/ {print $1}'); do
    owner=${netns#kvn-ola-}
    owner=${owner%%-*}
    kill -0 "$owner" 2>/dev/null || ola_remove_netns "$netns"
  done
}

# ola_link_end <namespace> <device> <address>: one end of the link, up.
ola_link_end() {
  ip netns exec "$1" sh -e -c "
    ip link set lo up
    sysctl -qw net.ipv4.conf.all.route_localnet=1 net.ipv4.conf.$2.route_localnet=1
    ip addr add $3/24 broadcast $ola_broadcast dev $2
    ip link set $2 up
    ip route del local 127.0.0.0/8 dev lo table local
    ip route add 224.0.0.0/4 dev $2" || ola_network_fail "cannot set up $2 in namespace $1"
}

ola_make_network() {
  [ "$(id -u)" -eq 0 ] || ola_network_fail "needs root for its network namespaces (ip netns) and to start olad as user olad"
  id olad >/dev/null 2>&1 || ola_network_fail "no user olad: is the ola package installed (scripts/setup.sh)?"
  ola_remove_stale_namespaces
  ip netns add "$ola_peer_netns" && ip netns add "$ola_kvn_netns" ||
    ola_network_fail "cannot make network namespaces (ip netns add)"
  ip link add "kvnola$$" netns "$ola_peer_netns" type veth peer name "kvn$$" netns "$ola_kvn_netns" ||
    ola_network_fail "cannot make the veth link between the namespaces"
  ola_link_end "$ola_peer_netns" "kvnola$$" "$ola_peer_address"
  ola_link_end "$ola_kvn_netns" "kvn$$" "$ola_kvn_address"
}

# OLA's settings: every plugin off but Art-Net and E1.31, both on the
# peer's end of the link; Art-Net broadcasts every universe.
ola_write_config() {
  local config=$ola_work/ola plugin
  mkdir -p "$config"
  for plugin in dummy espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc pathport renard \
    sandnet shownet spi stageprofi uartdmx usbdmx usbserial dmx4linux nanoleaf; do
    echo "enabled = false" >"$config/ola-$plugin.conf"
  done
  printf '%s\n' "enabled = true" "ip = $ola_peer_address" "always_broadcast = true" "use_limited_broadcast = false" \
    "use_loopback = false" "net = 0" "subnet = 0" "output_ports = 4" "short_name = OLA peer" \
    "long_name = OLA peer of the KVN tests" >"$config/ola-artnet.conf"
  printf '%s\n' "enabled = true" "ip = $ola_peer_address" "cid = 6b766e2d-6f6c-4100-8000-000000000001" \
    "draft_discovery = false" "dscp = 0" "ignore_preview = true" "input_ports = 5" "output_ports = 5" \
    "prepend_hostname = false" "revision = 0.46" >"$config/ola-e131.conf"
  chmod 755 "$ola_work"
  chown -R olad "$config"
}

# ola <command>...: an OLA tool in the peer namespace.
ola() { ip netns exec "$ola_peer_netns" "$@"; }

# ola_device <name>: the number ola_dev_info gives OLA's device of that name.
ola_device() {
  ola ola_dev_info 2>/dev/null | awk -v name="$1" '$1 == "Device" && index($0, name) { sub(":", "", $2); print $2; exit }'
}

# Starts olad and waits (up to 20 s) until both its devices are there.
ola_start() {
  ola_write_config
  ip netns exec "$ola_peer_netns" setpriv --reuid=olad --regid="$(id -g olad)" --clear-groups env HOME="$ola_work/ola" \
    olad -c "$ola_work/ola" --no-http --no-register-with-dns-sd -l 3 >"$ola_work/olad.log" 2>&1 &
  olad_pid=$!
  for _ in $(seq 1 200); do
    artnet_device=$(ola_device "ArtNet [$ola_peer_address]")
    e131_device=$(ola_device "E1.31 (DMX over ACN) [$ola_peer_address]")
    [ -n "$artnet_device" ] && [ -n "$e131_device" ] && return 0
    kill -0 "$olad_pid" 2>/dev/null || ola_network_fail "olad ended at its start"
    sleep 0.1
  done
  ola_network_fail "olad's Art-Net and E1.31 devices did not come up on $ola_peer_address within 20 s"
}

# ola_patch_port <device> <port> <universe> [-i]: an output (or with -i an
# input) port of OLA's device to an OLA universe. Art-Net takes the OLA
# universe modulo 16 as its port address, E1.31 the OLA universe itself.
ola_patch_port() {
  ola ola_patch -d "$1" -p "$2" -u "$3" ${4:-} >/dev/null || ola_network_fail "ola_patch -d $1 -p $2 -u $3 ${4:-} failed"
}
