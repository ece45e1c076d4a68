#!/usr/bin/env bash
# The demo: runs the furthest road that works on a fresh device.
set -euo pipefail
build=${1:-build-release}
cd "$(dirname "$0")/.."
tessaly="$PWD/$build/bin/tessaly"
device="$PWD/$build/demo-device"
rm -rf "$device"

run() {
    echo "\$ tessaly $*"
    "$tessaly" --device "$device" "$@"
}

echo "Fresh demo device: $device"
run reg set 'HKLM\SOFTWARE\Velmora\Demo' Count dword 5
run reg set 'HKLM\SOFTWARE\Velmora\Demo' Greeting sz "Hello from Tessaly"
run reg set 'HKLM\SOFTWARE\Velmora\Demo' Servers multi_sz mmsc.example.net backup.example.net
run reg set 'HKLM\SOFTWARE\Velmora\Demo\Radio' Blob binary 0a1b2c
run reg get 'HKLM\SOFTWARE\Velmora\Demo' Count
run reg get 'HKLM\SOFTWARE\Velmora\Demo' Greeting
run reg list 'HKLM\SOFTWARE\Velmora\Demo'
run reg delete 'HKLM\SOFTWARE\Velmora\Demo' Greeting
run reg list 'HKLM\SOFTWARE\Velmora\Demo'
echo
echo "Settings of the device (seeded strings, built-in defaults):"
run settings
echo "The registry of the device is $device/registry.db"
