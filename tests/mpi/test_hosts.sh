#!/bin/sh
# Test hosts for the cluster tests: network namespaces on a bridge of their
# own, each with an address of a private subnet that lives only on that
# bridge (the bridge itself has none, so nothing outside the namespaces can
# reach them, nor they anything outside), and each a host name of its own.
#
#   test_hosts.sh up DIR TAG N   makes hosts TAG-0 .. TAG-(N-1) and, in DIR,
#                                agent (the rsh agent for Open MPI), hostfile,
#                                hosts (one "NAME ADDRESS LINK" a line) and
#                                run (runs a command on host 0, as mpirun's own)
#   test_hosts.sh down DIR       removes everything up made
#   test_hosts.sh link DIR I up|down   sets host I's cable
#
# TAG is short (at most 11 characters: the interfaces' names are made from
# it) and unique to the run, so that runs side by side do not meet. Hosts
# left behind by a run that was killed (its TAG begins with "zv<pid>x" of a
# process that no longer exists) are removed by the next up.
set -eu

subnet=10.231.77

stale() {
  for ns in $(ip netns list | sed -n 's/^\(zv[0-9]*x[0-9]*\)-[0-9]*.*/\1/p' | sort -u); do
    pid=$(echo "$ns" | sed 's/^zv\([0-9]*\)x.*/\1/')
    if ! kill -0 "$pid" 2>/dev/null; then
      for host in $(ip netns list | sed -n "s/^\($ns-[0-9]*\).*/\1/p"); do
        ip netns pids "$host" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
        ip netns del "$host" 2>/dev/null || true
      done
      ip link del "${ns}b" 2>/dev/null || true
    fi
  done
}

up() {
  dir=$1 tag=$2 count=$3
  stale
  mkdir -p "$dir"
  : >"$dir/hosts"
  bridge="${tag}b"
  echo "$bridge" >"$dir/bridge"
  ip link add "$bridge" type bridge
  ip link set "$bridge" up
  i=0
  while [ "$i" -lt "$count" ]; do
    host="$tag-$i"
    cable="${tag}c$i"
    address="$subnet.$((i + 2))"
    ip netns add "$host"
    ip link add "$cable" type veth peer name eth0 netns "$host"
    ip link set "$cable" master "$bridge" up
    ip -n "$host" link set lo up
    ip -n "$host" addr add "$address/24" dev eth0
    ip -n "$host" link set eth0 up
    # A connection whose data goes unanswered gives up after some six
    # seconds, not TCP's usual quarter of an hour: mpirun, which would wait
    # that long for the daemon of a host whose cable is pulled, then ends.
    ip netns exec "$host" sh -c 'echo 4 >/proc/sys/net/ipv4/tcp_retries2'
    echo "$host $address $cable" >>"$dir/hosts"
    i=$((i + 1))
  done
  # Open MPI calls the agent as "agent HOST COMMAND..." and wants the command
  # run there by a shell, as ssh would; HOST is an address of the hostfile.
  cat >"$dir/agent" <<EOF
#!/bin/sh
while [ "\$#" -gt 0 ]; do
  case "\$1" in -*) shift ;; *) break ;; esac
done
address=\$1
shift
host=\$(awk -v a="\$address" '\$2 == a { print \$1 }' "$dir/hosts")
[ -n "\$host" ] || { echo "no test host \$address" >&2; exit 255; }
exec ip netns exec "\$host" unshare --uts /bin/sh -c 'hostname "\$0" && exec /bin/sh -c "\$*"' "\$host" "\$*"
EOF
  chmod +x "$dir/agent"
  # Host 0 is where mpirun runs.
  first=$(awk 'NR == 1 { print $1 }' "$dir/hosts")
  cat >"$dir/run" <<EOF
#!/bin/sh
exec ip netns exec "$first" unshare --uts /bin/sh -c 'hostname "\$0" && exec "\$@"' "$first" "\$@"
EOF
  chmod +x "$dir/run"
  awk '{ print $2 " slots=64" }' "$dir/hosts" >"$dir/hostfile"
  echo "$subnet.0/24" >"$dir/subnet"
}

down() {
  dir=$1
  [ -f "$dir/hosts" ] || return 0
  while read -r host address cable; do
    # What still runs there (a rank whose cable was cut) goes first.
    ip netns pids "$host" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
    ip netns del "$host" 2>/dev/null || true
    ip link del "$cable" 2>/dev/null || true
  done <"$dir/hosts"
  ip link del "$(cat "$dir/bridge")" 2>/dev/null || true
  rm -rf "$dir"
}

link() {
  dir=$1 index=$2 state=$3
  cable=$(awk -v i="$((index + 1))" 'NR == i { print $3 }' "$dir/hosts")
  ip link set "$cable" "$state"
}

command=$1
shift
"$command" "$@"
