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
echo
echo "A message crossing the local MMS centre from device A to device B:"
mmsc_data="$PWD/$build/demo-mmsc"
device_a="$PWD/$build/demo-device-a"
device_b="$PWD/$build/demo-device-b"
rm -rf "$mmsc_data" "$device_a" "$device_b"
mkdir -p "$mmsc_data" "$device_a" "$device_b"
"$PWD/$build/bin/tessaly-mmsc" --data "$mmsc_data" --device "+15550001=$device_a" --device "+15550002=$device_b" \
    >"$mmsc_data/log" &
mmsc_pid=$!
trap 'kill $mmsc_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -s "$mmsc_data/port" ] && break
    sleep 0.1
done
head -n 1 "$mmsc_data/log"
port=$(cat "$mmsc_data/port")

on() {
    local dev=$1
    shift
    echo "\$ tessaly [$(basename "$dev")] $(printf '%q ' "$@")"
    "$tessaly" --device "$dev" "$@"
}

# Each device's current profile: WAP 2.0, direct, its own path on the centre.
profile='HKLM\SOFTWARE\Velmora\Tessaly\Config\mm1\MMSCSetting\local'
for pair in "$device_a=+15550001" "$device_b=+15550002"; do
    dev=${pair%%=*}
    address=${pair#*=}
    "$tessaly" --device "$dev" reg set "$profile" Name sz Local >/dev/null
    "$tessaly" --device "$dev" reg set "$profile" MmscUri sz "http://127.0.0.1:$port/mms/$address" >/dev/null
    "$tessaly" --device "$dev" reg set "$profile" Wap2 dword 1 >/dev/null
    "$tessaly" --device "$dev" reg set "$profile" Network dword 1 >/dev/null
    "$tessaly" --device "$dev" reg set 'HKLM\SOFTWARE\Velmora\Tessaly\Config\mm1' DefaultSetting sz local >/dev/null
done
echo "Both devices use the centre: http://127.0.0.1:$port/mms/<their number>"
mkdir -p "$device_a/fs/Demo/Outgoing"
printf 'Hello B, this came through the MMS centre.' > "$device_a/fs/Demo/Outgoing/hello.txt"
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nTEL;CELL:+15550001\r\nEND:VCARD\r\n' > "$device_a/fs/Demo/Outgoing/ann.vcf"
on "$device_a" package pack /Demo/Outgoing /Demo/outgoing.dat
on "$device_a" mm1 send /Demo/outgoing.dat +15550002 --subject 'Hello from A' --delivery-report
on "$device_b" mm1 receive /Demo/Inbox
on "$device_a" mm1 receive /Demo/Inbox
echo "The centre's log:"
tail -n +2 "$mmsc_data/log"
kill $mmsc_pid
wait $mmsc_pid 2>/dev/null || true
trap - EXIT
