#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

ensure_packages "${BUILD_PACKAGES[@]}"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build sniffer

program=build/app/sniffer
setcap_command=(setcap cap_net_raw,cap_net_admin=eip "$program")

# Capturing needs raw sockets and promiscuous mode. Without them the program
# still starts; it lists the adapters but cannot open one.
give_capabilities() {
    if [ "$(id -u)" -eq 0 ]; then
        "${setcap_command[@]}"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "${setcap_command[@]}"
    else
        return 1
    fi
}

if ! give_capabilities; then
    echo "Could not give $program its capture capabilities; it starts without them."
    echo "So that capturing works, run as root:"
    echo "    ${setcap_command[*]}"
fi
exec "$program"
