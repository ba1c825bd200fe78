#!/bin/sh
# The launcher of the cluster test, in place of ssh: mpirun calls it as "netns-agent.sh HOST
# COMMAND..." and it runs the command, with a shell as ssh would, inside the network namespace
# named HOST, under a host name of its own (a UTS namespace named HOST too), so that each test
# host has its own interfaces and name. Runs as root.
host=$1
shift
exec ip netns exec "$host" unshare --uts /bin/sh -c 'hostname "$1" && exec /bin/sh -c "$2"' sh "$host" "$*"
