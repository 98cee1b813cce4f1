#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

ensure_packages "${BUILD_PACKAGES[@]}"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build

program=build/app/sniffer
if [ ! -x "$program" ]; then
    echo "Built. There is no program to start yet."
    exit 0
fi

# Capturing needs raw sockets and promiscuous mode.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" setcap cap_net_raw,cap_net_admin=eip "$program"
exec "$program" "$@"
