#!/usr/bin/env bash
# Shows that ./run.sh and ./test.sh set up everything they need on a fresh,
# minimal Debian 12: debootstrap's minbase of bookworm plus git, made once in
# DIR/base (again with --new) and copied afresh for every run. The checkout's
# HEAD is cloned into the copy, and both scripts run there as root.
# Everything runs in mount and PID namespaces of its own, so that nothing it
# mounted or started outlives it, also when a step fails, and the root in a
# network namespace of its own, as a machine of its own: it reaches no service
# of this machine, and only the apt mirror (or apt's proxy) through a
# forwarder. Run it by hand, as root.
#
#   scripts/fresh-debian.sh [--new] [DIR]      (default DIR: /var/tmp/sniffer-fresh)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
script=$repo/scripts/$(basename "$0")

# Runs the rest in namespaces of its own and prints the time it took.
outside() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "fresh-debian: run as root" >&2
        exit 1
    fi
    local tool missing=()
    for tool in debootstrap socat; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -ne 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
    local started status=0 child
    started=$(date +%s)
    unshare --mount --propagation private --pid --fork --mount-proc --kill-child \
        "$script" --inside "$@" &
    child=$!
    # unshare waits through INT and TERM; its end, though, kills the first
    # process of the PID namespace, and with it everything in the namespaces.
    trap 'kill -KILL "$child" 2>/dev/null || true' INT TERM
    while kill -0 "$child" 2>/dev/null; do
        wait "$child" || status=$?
    done
    local elapsed=$(($(date +%s) - started))
    printf 'fresh-debian: total time %dm%02ds\n' $((elapsed / 60)) $((elapsed % 60))
    exit $status
}

say() { echo "== fresh-debian: $*"; }

# The bookworm mirror of this machine's own apt sources.
mirror() {
    local uri
    uri=$(awk 'BEGIN { RS = "" }
        /(^|\n)Suites:[^\n]*[ \t]bookworm([ \t\n]|$)/ && match($0, /(^|\n)URIs:[ \t]*[^ \t\n]+/) {
            uri = substr($0, RSTART, RLENGTH); sub(/^\n?URIs:[ \t]*/, "", uri); print uri; exit
        }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list)
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}

# This machine's apt proxy, if it has one.
apt_proxy() {
    local proxy=
    eval "$(apt-config shell proxy Acquire::http::Proxy)"
    echo "$proxy"
}

# HOST:PORT of an http URI.
host_port() {
    local rest=${1#http://}
    rest=${rest%%/*}
    rest=${rest##*@}
    [[ $rest == *:* ]] || rest=$rest:80
    echo "$rest"
}

# Where the root's apt requests go: this machine's proxy, or else the host of
# its mirrors, which must then be one.
upstream() {
    local proxy uris hosts
    proxy=$(apt_proxy)
    if [ -n "$proxy" ]; then
        host_port "$proxy"
        return
    fi
    uris=$(awk '$1 == "URIs:" { for (i = 2; i <= NF; ++i) print $i }' \
        /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    if [ -f /etc/apt/sources.list ]; then
        uris+=$'\n'$(awk '$1 == "deb" { print ($2 ~ /^\[/ ? $3 : $2) }' /etc/apt/sources.list)
    fi
    if grep -qv '^http://' <<<"$(grep . <<<"$uris")"; then
        echo "fresh-debian: the root reaches http mirrors only: $(tr '\n' ' ' <<<"$uris")" >&2
        return 1
    fi
    hosts=$(while read -r uri; do [ -z "$uri" ] || host_port "$uri"; done <<<"$uris" | sort -u)
    if [ "$(wc -l <<<"$hosts")" -ne 1 ]; then
        echo "fresh-debian: the root reaches one mirror host only, not: $(tr '\n' ' ' <<<"$hosts")" >&2
        return 1
    fi
    echo "$hosts"
}

# The root's apt goes through the forwarder; like this machine's apt, it takes
# an old snapshot's Release file when this machine's does.
apt_access() {
    echo 'Acquire::http::Proxy "http://127.0.0.1:3142/";'
    apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date) ' || true
}

make_base() {
    rm -rf --one-file-system "$base" "$base.part"
    say "debootstrap minbase bookworm from $(mirror)"
    http_proxy=$(apt_proxy) debootstrap --variant=minbase --include=git bookworm "$base.part" "$(mirror)"
    mv "$base.part" "$base"
}

# A copy of the base with this machine's apt sources and access, and the
# checkout's HEAD in /root/sniffer.
make_root() {
    rm -rf --one-file-system "$root"
    cp -a "$base" "$root"
    rm -f "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*
    cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
    [ ! -f /etc/apt/sources.list ] || cp /etc/apt/sources.list "$root/etc/apt/"
    apt_access >"$root/etc/apt/apt.conf.d/90host-access"
    local head
    head=$(git -C "$repo" rev-parse HEAD)
    if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
        say "note: changes not committed are not part of the run"
    fi
    git clone -q --no-hardlinks "$repo" "$root/root/sniffer"
    git -C "$root/root/sniffer" checkout -q --detach "$head"
    say "checkout $(git -C "$repo" log -1 --format='%h %s' "$head")"
}

# The machine's own file systems under the root, sysfs that of the root's
# network namespace; they go with the mount namespace.
# The root is a mount of its own, as / is on a machine: ip netns and the tests
# change the propagation of /, which only a mount point has.
mount_root() {
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=0755 tmpfs "$root/run"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
}

# Runs a command in the checkout as a fresh root login would: no display, no
# settings of this shell.
in_checkout() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c 'cd /root/sniffer && exec "$@"' bash "$@"
}

# Runs a command in the checkout with its output also in logs/NAME.log, and
# says how it ended and how long it took.
run_logged() {
    local name=$1 started status=0
    shift
    started=$(date +%s)
    say "$name"
    set +e
    in_checkout "$@" 2>&1 | tee "$logs/$name.log"
    status=${PIPESTATUS[0]}
    set -e
    local elapsed=$(($(date +%s) - started))
    say "$name ended with $status after $((elapsed / 60))m$((elapsed % 60))s"
    return "$status"
}

# run.sh ends by starting the window, which cannot open without a display: its
# set-up and build passed when both programs are there, the helper holds its
# capability and the last thing said is Qt's failure to find a display.
run_sh_passed() {
    local helper=build/app/sniffer-capture
    [ -x "$root/root/sniffer/build/app/sniffer" ] && [ -x "$root/root/sniffer/$helper" ] &&
        in_checkout getcap "$helper" | grep -q cap_net_raw &&
        tail -n 5 "$logs/run.sh.log" | grep -q 'no Qt platform plugin could be initialized'
}

# Waits up to five seconds for a command to succeed.
wait_for() {
    local what=$1 round
    shift
    for round in $(seq 50); do
        "$@" && return 0
        sleep 0.1
    done
    echo "fresh-debian: no $what after $((round / 10)) s" >&2
    return 1
}

# The folders of DIR.
paths() {
    dir=$1
    base=$dir/base
    root=$dir/root
    logs=$dir/logs
    forwarder=$dir/apt.sock
}

# In this machine's network namespace: makes the root, starts the forwarder's
# end that reaches the mirror, and runs the rest in a network namespace of
# its own.
inside() {
    # As the first process of its PID namespace it ends only on the signals it
    # handles; its end takes every other process in the namespace with it.
    trap 'exit 130' INT TERM
    local new=false
    if [ "${1:-}" = --new ]; then
        new=true
        shift
    fi
    dir=${1:-/var/tmp/sniffer-fresh}
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    case $dir/ in
    "$repo"/*)
        echo "fresh-debian: keep the root outside the repository" >&2
        exit 1
        ;;
    esac
    # Only a folder of its own is ever emptied.
    if [ ! -f "$dir/.sniffer-fresh" ] && [ -n "$(ls -A "$dir")" ]; then
        echo "fresh-debian: $dir is not empty and was not made by this script" >&2
        exit 1
    fi
    touch "$dir/.sniffer-fresh"
    paths "$dir"
    local target
    target=$(upstream)

    if $new || [ ! -d "$base" ]; then
        make_base
    fi
    mkdir -p "$logs"
    make_root
    rm -f "$forwarder"
    socat "UNIX-LISTEN:$forwarder,fork,unlink-early,mode=600" "TCP:$target" &
    wait_for "the forwarder to $target" test -S "$forwarder"
    local status=0
    unshare --net "$script" --isolated "$dir" || status=$?
    rm -f "$forwarder"
    return "$status"
}

# In a network namespace of its own: the root's loopback, on which its apt
# finds the forwarder, and the two scripts.
isolated() {
    paths "$1"
    ip link set lo up
    socat TCP-LISTEN:3142,bind=127.0.0.1,fork,reuseaddr "UNIX-CONNECT:$forwarder" &
    wait_for "the root's end of the forwarder" bash -c ': 2>/dev/null >/dev/tcp/127.0.0.1/3142'
    mount_root

    result=0
    run_logged run.sh ./run.sh || true
    if run_sh_passed; then
        say "run.sh: set-up and build passed; the window could not start without a display, as expected"
    else
        say "run.sh: FAILED"
        result=1
    fi

    run_logged test.sh ./test.sh || result=1
    skipped=$(grep -E '^[[:space:]]*[0-9]+ - .*\((Skipped|Not Run|Disabled)\)' "$logs/test.sh.log" || true)
    if [ -n "$skipped" ]; then
        say "tests skipped, which as root here means something is missing:"
        echo "$skipped"
        result=1
    fi
    say "logs in $logs"
    if [ "$result" -eq 0 ]; then
        say "passed"
    else
        say "FAILED"
    fi
    exit "$result"
}

# Everything above is read before anything runs, so that a change to this file
# meanwhile does not change the run.
case ${1:-} in
--inside)
    shift
    inside "$@"
    ;;
--isolated) isolated "$2" ;;
*) outside "$@" ;;
esac
