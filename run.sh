#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

ensure_packages "${BUILD_PACKAGES[@]}"
configure build "${PLAIN_OPTIONS[@]}" -DBUILD_TESTING=OFF
ninja -C build sniffer sniffer-capture

# Only the capture helper may capture, and only for the build's owner (and the
# members of SNIFFER_CAPTURE_GROUP, when set): the window gets no capability.
status=0
scripts/capture-privileges.sh build/app "${SNIFFER_CAPTURE_GROUP:-}" || status=$?
if [ "$status" -eq 1 ]; then
    exit 1
fi
exec build/app/sniffer
