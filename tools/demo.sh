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
echo
echo "A message package packed from a folder and filed in the Inbox as a received message:"
source="$device/fs/Demo/Message"
mkdir -p "$source"
printf 'Hello from the Tessaly demo.\r\nSee you soon!' > "$source/greeting.txt"
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nTEL;CELL:+15551234567\r\nEND:VCARD\r\n' > "$source/ann.vcf"
run package pack /Demo/Message /Demo/message.dat
import=(store import /Demo/message.dat --from +15551234567 --to 5550001111 --subject 'Demo message'
    --message-id demo-1@mmsc.example)
echo "\$ tessaly $(printf '%q ' "${import[@]}")"
key=$("$tessaly" --device "$device" "${import[@]}")
echo "$key"
run store
run store show "$key"
