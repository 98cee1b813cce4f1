#!/usr/bin/env bash
# Gives the capture helper its capability, for the user who built it alone,
# and makes sure the window program holds none. run.sh calls it after every
# build; it uses sudo when not run as root.
#
#   scripts/capture-privileges.sh FOLDER [GROUP]
#
# FOLDER holds the program and its helper (build/app). The helper ends up
# owned by FOLDER's owner, mode 0700 (0750 with GROUP, whose members may then
# capture too), with cap_net_raw=ep. A chown clears file capabilities, so it
# comes first.
# Exit status: 0 done; 1 the window program keeps a capability; 2 the helper
# has not got its capability (the program runs, but cannot capture).
set -euo pipefail

folder=$1
group=${2:-}
program=$folder/sniffer
helper=$folder/sniffer-capture

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        return 1
    fi
}

# The window loads code that the user's environment chooses: never a capability.
if [ -e "$program" ] && [ -n "$(getcap "$program")" ] && ! as_root setcap -r "$program"; then
    echo "$program holds capabilities it must not have; as root, run:"
    echo "    setcap -r $(realpath "$program")"
    exit 1
fi

owner=$(stat -c %u "$folder")
mode=0700
if [ -n "$group" ]; then
    mode=0750
fi
if ! { as_root chown "$owner${group:+:$group}" "$helper" &&
    as_root chmod "$mode" "$helper" &&
    as_root setcap cap_net_raw=ep "$helper"; }; then
    # A capability left from an earlier setup serves no one else meanwhile.
    chmod "$mode" "$helper" 2>/dev/null || true
    echo "Could not give the capture helper its capability; the program starts, lists the"
    echo "adapters, but cannot capture. So that capturing works, run as root:"
    echo "    chown $owner${group:+:$group} $(realpath "$helper")"
    echo "    chmod $mode $(realpath "$helper")"
    echo "    setcap cap_net_raw=ep $(realpath "$helper")"
    exit 2
fi
