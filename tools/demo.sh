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

# Each device's current profile: WAP 2.0, direct, its own path on the centre,
# provisioned as a document from the network would be.
for pair in "$device_a=+15550001" "$device_b=+15550002"; do
    dev=${pair%%=*}
    address=${pair#*=}
    cat > "$dev/profile.xml" <<XML
<wap-provisioningdoc>
  <characteristic type="VelmoraMMS">
    <parm name="DefaultSetting" value="local" datatype="string"/>
    <characteristic type="MMSCSetting">
      <characteristic type="local">
        <parm name="Name" value="Local" datatype="string"/>
        <parm name="MmscUri" value="http://127.0.0.1:$port/mms/$address" datatype="string"/>
        <parm name="Wap2" value="1" datatype="integer"/>
        <parm name="Network" value="1" datatype="integer"/>
      </characteristic>
    </characteristic>
  </characteristic>
</wap-provisioningdoc>
XML
    "$tessaly" --device "$dev" provision "$dev/profile.xml" >/dev/null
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
log_seen=$(wc -l <"$mmsc_data/log")

echo
echo "The transport road: each device runs its transport against the same centre."
failed_steps=()
# step TEXT COMMAND...: prints what it does, runs it, and goes on when it fails.
step() {
    local text=$1
    shift
    echo "== $text"
    if ! "$@"; then
        echo "!! failed: $text"
        failed_steps+=("$text")
    fi
}
# until_shows SECONDS PATTERN DEVICE COMMAND...: repeats a command until its
# output holds the pattern, then prints that output.
until_shows() {
    local seconds=$1 pattern=$2 dev=$3
    shift 3
    local out=""
    for _ in $(seq $((seconds * 5))); do
        out=$("$tessaly" --device "$dev" "$@" 2>&1 || true)
        if grep -q -- "$pattern" <<<"$out"; then
            echo "\$ tessaly [$(basename "$dev")] $(printf '%q ' "$@")"
            echo "$out"
            return 0
        fi
        sleep 0.2
    done
    echo "\$ tessaly [$(basename "$dev")] $(printf '%q ' "$@")"
    echo "$out"
    echo "(no line matching '$pattern' within $seconds s)"
    return 1
}
start_centre() {
    "$PWD/$build/bin/tessaly-mmsc" --data "$mmsc_data" --port "$port" --device "+15550001=$device_a" \
        --device "+15550002=$device_b" >>"$mmsc_data/log" &
    mmsc_pid=$!
}
stop_centre() {
    kill "$mmsc_pid" 2>/dev/null || true
    wait "$mmsc_pid" 2>/dev/null || true
}
stop_programs() {
    "$tessaly" --device "$device_a" transport stop >/dev/null 2>&1 || true
    "$tessaly" --device "$device_b" transport stop >/dev/null 2>&1 || true
    "$tessaly" --device "$device_a" messaging stop >/dev/null 2>&1 || true
    "$tessaly" --device "$device_b" messaging stop >/dev/null 2>&1 || true
}
trap 'stop_programs; stop_centre' EXIT

send_opts='HKLM\SOFTWARE\Velmora\Tessaly\Config\UI\SendOption'
tries='HKLM\SOFTWARE\Velmora\Tessaly\Config\UI\TryLimit'
step "A and B get their own numbers" eval '
    on "$device_a" reg set "HKLM\Platform\Sms" OwnNumber sz +15550001 &&
    on "$device_b" reg set "HKLM\Platform\Sms" OwnNumber sz +15550002'
step "A asks for delivery and read reports and tries a send three times, five retry passes apart" eval '
    on "$device_a" reg set "$send_opts" NeedDeliveryReport dword 1 &&
    on "$device_a" reg set "$send_opts" NeedReadReport dword 1 &&
    on "$device_a" reg set "$tries" TryDefault dword 3 &&
    on "$device_a" reg set "$tries" Interval1 dword 5 &&
    on "$device_a" reg set "$tries" Interval2 dword 5 &&
    on "$device_a" reg set "$tries" Interval3 dword 5'
step "Both transports start, their clocks sixty times as fast (a retry pass each second)" eval '
    on "$device_a" transport start --clock-rate 60 &&
    on "$device_b" transport start --clock-rate 60'
step "A makes a JPEG picture from a bitmap" eval '
    mkdir -p "$device_a/fs/Demo" && cp resources/art/test_bitmap.bmp "$device_a/fs/Demo/picture.bmp" &&
    on "$device_a" image convert /Demo/picture.bmp /Demo/picture.jpg'
step "A sends B a text and the picture and waits until it is sent" on "$device_a" send +15550002 \
    --subject "Picture from A" --message "Hello B, a picture for you." --picture /Demo/picture.jpg --wait 60
received_key=""
show_received() {
    until_shows 60 $'\tmessage\t' "$device_b" inbox || return 1
    received_key=$("$tessaly" --device "$device_b" inbox | awk -F'\t' '$2 == "message" { print $1; exit }')
    [ -n "$received_key" ]
}
step "B's transport retrieves it: B's Inbox" show_received
step "B's bubble announces it" until_shows 10 '^4717' "$device_b" bubbles
show_parts() {
    local package
    package=$("$tessaly" --device "$device_b" store show "$received_key" | sed -n 's/^package: \(.*\) ([0-9]* bytes)$/\1/p')
    [ -n "$package" ] && on "$device_b" package list "$package"
}
step "The parts B received" show_parts
play_received() {
    local played="$PWD/$build/demo-play"
    rm -rf "$played"
    on "$device_b" store play "$received_key" --screenshots "$played" || return 1
    ls "$played"
}
step "B plays it as a slide show, with a screenshot of each slide" play_received
step "A's delivery report arrives once B has the message: A's Inbox" \
    until_shows 60 $'\tdelivery-report\t' "$device_a" inbox
step "A's store: the message is in Sent Items" on "$device_a" store
step "The bubbles each device showed" eval 'on "$device_a" bubbles && on "$device_b" bubbles'
forward_received() {
    on "$device_b" forward "$received_key" || return 1
    echo "The messaging call it made, as the device recorded it:"
    on "$device_b" store calls | tail -n 1
    # The messaging program takes the call in its own time: wait for its line.
    local journal="$device_b/messaging.journal"
    for _ in $(seq 50); do
        grep -q $'\tcompose\t' "$journal" 2>/dev/null && break
        sleep 0.2
    done
    echo "The messaging program's journal ($journal):"
    cat "$journal"
    grep -q $'\tcompose\t' "$journal"
}
step "B forwards the message it received: Corvane hands it to the messaging program, which opens the compose form on it" \
    forward_received
step "B's messaging program stops: it closes the form, which keeps the forward in Drafts" \
    on "$device_b" messaging stop

echo "== The centre goes down"
stop_centre
pending_key=""
send_pending() {
    local out status=0
    out=$(on "$device_a" send +15550002 --subject "While the centre is down" --message "Sent when it is back." \
        --wait 2) || status=$?
    echo "$out"
    pending_key=$(sed -n 's/^queued \([0-9]*\)$/\1/p' <<<"$out")
    [ "$status" = 3 ] && [ -n "$pending_key" ]
}
step "A sends again while it is down: the message waits" send_pending
echo "== The centre comes back on port $port with the same data"
start_centre
step "A's transport retries and sends it" eval 'on "$device_a" send follow "$pending_key" --wait 90'

echo
echo "The compose road: a person writes, sends, replies to and forwards messages with the compose form."
shots="$PWD/$build/demo-compose"
rm -rf "$shots"
mkdir -p "$shots"
# A messaging program a command starts inherits the command's output, so that
# output goes to a file nothing waits on, not to a pipe that would stay open.
said_dir=$(mktemp -d)
said_count=0
said=""
trap 'stop_programs; stop_centre; rm -rf "$said_dir"' EXIT
# said_by DEVICE COMMAND...: as on, keeping the output in $said.
said_by() {
    local dev=$1 status=0 file
    shift
    said_count=$((said_count + 1))
    file="$said_dir/$said_count"
    echo "\$ tessaly [$(basename "$dev")] $(printf '%q ' "$@")"
    "$tessaly" --device "$dev" "$@" >"$file" 2>&1 || status=$?
    said=$(cat "$file")
    [ -z "$said" ] || echo "$said"
    return "$status"
}
# composed WORD: the key the last compose printed after WORD (sent or saved).
composed() {
    sed -n "s/^$1 \([0-9][0-9]*\)\$/\1/p" <<<"$said" | tail -n 1
}
# has_key TEXT KEY: fails, saying so, when an earlier step gave no key.
has_key() {
    [ -n "$2" ] && return 0
    echo "(no $1: an earlier step failed)"
    return 1
}
found_key=""
# until_messages SECONDS DEVICE SUBJECT COUNT: waits until the device's Inbox
# holds COUNT received messages whose subject matches SUBJECT (an awk regular
# expression), prints the Inbox and keeps the newest such key in $found_key.
until_messages() {
    local seconds=$1 dev=$2 subject=$3 count=$4 listing="" keys=""
    found_key=""
    for _ in $(seq $((seconds * 5))); do
        listing=$("$tessaly" --device "$dev" inbox 2>&1 || true)
        keys=$(awk -F'\t' -v s="$subject" '$2 == "message" && $5 ~ s { print $1 }' <<<"$listing" | sort -n)
        [ -n "$keys" ] && [ "$(wc -l <<<"$keys")" -ge "$count" ] && break
        keys=""
        sleep 0.2
    done
    echo "\$ tessaly [$(basename "$dev")] inbox"
    echo "$listing"
    if [ -z "$keys" ]; then
        echo "(not $count messages with a subject matching '$subject' within $seconds s)"
        return 1
    fi
    found_key=$(tail -n 1 <<<"$keys")
}
# package_of DEVICE KEY: the device path of a stored message's package.
package_of() {
    "$tessaly" --device "$1" store show "$2" | sed -n 's/^package: \(.*\) ([0-9]* bytes)$/\1/p'
}
# parts_of DEVICE KEY: the parts of a stored message's package.
parts_of() {
    local package
    package=$(package_of "$1" "$2")
    [ -n "$package" ] && on "$1" package list "$package"
}
# follow DEVICE KEY: the device's transport sends the message the form put in
# the Outbox.
follow() {
    has_key "message in the Outbox" "$2" && on "$1" send follow "$2" --wait 60
}

picture='/My Documents/pic.jpg'
make_pictures() {
    local dev
    for dev in "$device_a" "$device_b"; do
        mkdir -p "$dev/fs/My Documents" &&
            convert -size 176x144 gradient:'#f6c445-#2f5fb3' -fill '#d93a2b' -draw 'circle 88,72 88,40' \
                -quality 90 "$dev/fs/My Documents/pic.jpg" || return 1
    done
    on "$device_a" image info "$picture"
}
step "A and B each have a JPEG picture in My Documents (made with ImageMagick)" make_pictures

draft_key=""
save_draft() {
    said_by "$device_a" compose --to +15550002 --subject "From A" --text "Hello B" --attach "$picture" --save \
        --screenshots "$shots/1-save" || return 1
    draft_key=$(composed saved)
    has_key "saved draft" "$draft_key" || return 1
    on "$device_a" store show "$draft_key" | grep -E '^(\$ |key |state:|to:|subject:|package:)'
}
step "A writes to B with a text and the picture and saves the draft" save_draft
step "The draft's parts: the text, the picture and the presentation" eval 'has_key "saved draft" "$draft_key" &&
    parts_of "$device_a" "$draft_key"'
sent_key=""
send_draft() {
    has_key "saved draft" "$draft_key" || return 1
    said_by "$device_a" compose edit "$draft_key" --send --screenshots "$shots/2-edit-send" || return 1
    sent_key=$(composed sent)
    has_key "sent message" "$sent_key"
}
step "A opens the draft again and sends it" send_draft
step "A's transport sends it" eval 'follow "$device_a" "$sent_key"'
step "A's store: the message is in Sent Items" on "$device_a" store
from_a_key=""
receive_from_a() {
    until_messages 60 "$device_b" '^From A$' 1 || return 1
    from_a_key=$found_key
}
step "B's transport retrieves it: B's Inbox lists \"From A\"" receive_from_a
same_picture() {
    has_key "received message" "$from_a_key" || return 1
    local package listing name
    package=$(package_of "$device_b" "$from_a_key")
    [ -n "$package" ] || return 1
    listing=$(on "$device_b" package list "$package") || return 1
    echo "$listing"
    name=$(awk -F'\t' '$2 == "image/jpeg" { print $7; exit }' <<<"$listing")
    [ -n "$name" ] || { echo "(no JPEG part)"; return 1; }
    rm -rf "$device_b/fs/Demo/FromA"
    "$tessaly" --device "$device_b" package unpack "$package" /Demo/FromA >/dev/null || return 1
    cmp "$device_a/fs/My Documents/pic.jpg" "$device_b/fs/Demo/FromA/$name" &&
        echo "B's $name is A's pic.jpg byte for byte"
}
step "The parts B received: the text and A's picture, byte for byte" same_picture

reply_key=""
reply_to_a() {
    has_key "received message" "$from_a_key" || return 1
    said_by "$device_b" compose reply "$from_a_key" --text Thanks --send --screenshots "$shots/3-reply" || return 1
    reply_key=$(composed sent)
    follow "$device_b" "$reply_key"
}
step "B replies \"Thanks\" and sends it" reply_to_a
step "A receives the reply" eval 'until_messages 60 "$device_a" "^Re: ?From A$" 1 && parts_of "$device_a" "$found_key"'

forward_key=""
forward_to_a() {
    has_key "received message" "$from_a_key" || return 1
    said_by "$device_b" compose forward "$from_a_key" --to +15550001 --send --screenshots "$shots/4-forward" || return 1
    forward_key=$(composed sent)
    follow "$device_b" "$forward_key"
}
step "B forwards A's message to A with the compose form and sends it" forward_to_a
step "A receives the forward with both parts" eval 'until_messages 60 "$device_a" "^Fw: ?From A$" 1 &&
    parts_of "$device_a" "$found_key"'

# forms_opened DEVICE: how many forms the device's messaging program opened
# for a compose request.
forms_opened() {
    local count
    count=$(grep -c $'\tcompose\tIPM.MMS\t0x00000000\t' "$1/messaging.journal" 2>/dev/null || true)
    echo "${count:-0}"
}
forward_current() {
    has_key "received message" "$from_a_key" || return 1
    local before
    before=$(forms_opened "$device_b")
    on "$device_b" forward "$from_a_key" || return 1
    # The messaging program opens the form in its own time.
    for _ in $(seq 150); do
        [ "$(forms_opened "$device_b")" -gt "$before" ] && break
        sleep 0.2
    done
    said_by "$device_b" compose current --to +15550001 --send --screenshots "$shots/5-forward-current" || return 1
    forward_key=$(composed sent)
    follow "$device_b" "$forward_key"
}
step "B forwards it through Corvane, as another program would, and sends the compose form that opens" forward_current
step "A receives that forward too" eval 'until_messages 60 "$device_a" "^Fw: ?From A$" 2'

voice_key=""
send_favourite_and_voice() {
    on "$device_a" favourites add News 'http://news.example/today' &&
        on "$device_a" reg set 'HKCU\Software\Microsoft\Internet Explorer\Main\FavoritesEntries\Weather' \
            URL sz 'http://weather.example/' &&
        on "$device_a" favourites || return 1
    ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 -ac 2 -c:a pcm_s16le \
        "$device_a/fs/My Documents/tone.wav" || return 1
    said_by "$device_a" compose --to +15550002 --subject "Voice" --favourite News --record '/My Documents/tone.wav' \
        --send --screenshots "$shots/7-favourite-record" || return 1
    voice_key=$(composed sent)
    follow "$device_a" "$voice_key"
}
step "A keeps two favourites and sends B one with a voice clip: Insert from, Favourites puts its address into the slide, and the recorder records a 2 s 440 Hz tone (made with FFmpeg) as the microphone" \
    send_favourite_and_voice
voice_heard() {
    until_messages 60 "$device_b" '^Voice$' 1 || return 1
    local package amr unpacked text
    package=$(package_of "$device_b" "$found_key")
    [ -n "$package" ] || return 1
    on "$device_b" package list "$package" || return 1
    rm -rf "$device_b/fs/Demo/Voice"
    unpacked=$(on "$device_b" package unpack "$package" /Demo/Voice) || return 1
    echo "$unpacked"
    # The slide's text file (UTF-16, as a message's part folder keeps it).
    text=$(printf '%s\n' "$unpacked" | sed -n 's/^slide 0\t.*\ttext=\([^\t]*\)\t.*/\1/p')
    [ -n "$text" ] && [ "$text" != - ] || { echo "(no text on the slide)"; return 1; }
    echo "the slide's text: $(iconv -f UTF-16 -t UTF-8 "$device_b/fs/Demo/Voice/$text")"
    amr=$(find "$device_b/fs/Demo/Voice" -iname '*.amr' | head -n 1)
    [ -n "$amr" ] || { echo "(no AMR part)"; return 1; }
    echo "\$ ffprobe $(basename "$amr")"
    ffprobe -v error -show_entries stream=codec_name,sample_rate,channels:format=duration \
        -of default=noprint_wrappers=1 "$amr"
}
step "B receives the address as the message's text and the recording, an AMR sound of about two seconds" voice_heard

picked_key=""
send_picked() {
    mkdir -p "$device_a/fs/My Documents/Trip" "$device_a/fs/My Documents/Sounds" &&
        cp "$device_a/fs/My Documents/pic.jpg" "$device_a/fs/My Documents/Trip/beach.jpg" || return 1
    ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=660:sample_rate=8000:duration=1 -c:a pcm_s16le \
        "$device_a/fs/My Documents/Sounds/ring.wav" || return 1
    said_by "$device_a" compose pick picture --choose '/My Documents/Trip/beach.jpg' \
        --insert '/My Documents/Sounds/ring.wav' --show-items --to +15550002 --subject "Picked" --send \
        --screenshots "$shots/8-picker" || return 1
    picked_key=$(composed sent)
    follow "$device_a" "$picked_key"
}
step "A starts a message with the media picker, as the Inbox's capture commands do: it goes through the folder drop-down and a sub-folder to a picture, inserts a sound through Insert sound's picker and sends both to B" \
    send_picked
picked_arrived() {
    until_messages 60 "$device_b" '^Picked$' 1 || return 1
    local package
    package=$(package_of "$device_b" "$found_key")
    [ -n "$package" ] || return 1
    rm -rf "$device_b/fs/Demo/Picked"
    on "$device_b" package unpack "$package" /Demo/Picked || return 1
    local jpeg wav
    jpeg=$(find "$device_b/fs/Demo/Picked" -iname '*.jpg' | head -n 1)
    wav=$(find "$device_b/fs/Demo/Picked" -iname '*.wav' | head -n 1)
    [ -n "$jpeg" ] && [ -n "$wav" ] || { echo "(no picture or no sound part)"; return 1; }
    cmp "$device_a/fs/My Documents/Trip/beach.jpg" "$jpeg" &&
        cmp "$device_a/fs/My Documents/Sounds/ring.wav" "$wav" &&
        echo "the picture and the sound arrived byte for byte"
}
step "B receives the picture and the sound as A had them" picked_arrived

card_key=""
send_card() {
    local oid
    oid=$("$tessaly" --device "$device_a" contacts add FileAs="Ann Example" FirstName=Ann LastName=Example \
        MobileTelephoneNumber=+15550009) || return 1
    echo "(contact $oid)"
    said_by "$device_a" contacts menu contact "$oid" --choose 'Send contact as MMS' \
        --screenshot "$shots/9-contacts-menu.png" --wait 60 || return 1
    said_by "$device_a" compose current --to +15550002 --subject Card --send --wait 60 || return 1
    card_key=$(composed sent)
    follow "$device_a" "$card_key"
}
step "A sends B a contact from the Contacts program's Menu: Halvex's \"Send contact as MMS\" attaches its vCard to a new message" \
    send_card
card_arrived() {
    until_messages 60 "$device_b" '^Card$' 1 || return 1
    local package
    package=$(package_of "$device_b" "$found_key")
    [ -n "$package" ] || return 1
    on "$device_b" package list "$package" || return 1
    rm -rf "$device_b/fs/Demo/Card"
    on "$device_b" package unpack "$package" /Demo/Card >/dev/null || return 1
    cat "$device_b/fs/Demo/Card/vCard.vcf"
}
step "B receives the contact as a vCard part" card_arrived

later_key=""
save_later() {
    said_by "$device_b" compose --to +15550001 --subject "Later" --text "To finish later" --attach "$picture" --save \
        || return 1
    later_key=$(composed saved)
    has_key "saved draft" "$later_key" && parts_of "$device_b" "$later_key"
}
step "B's next new message is a plain one, not another forward: B saves it as a draft" save_later
step "B's messaging program stops" on "$device_b" messaging stop
landscape() {
    has_key "saved draft" "$later_key" || return 1
    echo "(TESSALY_SCREEN=320x240)"
    TESSALY_SCREEN=320x240 said_by "$device_b" compose edit "$later_key" --save --screenshots "$shots/6-landscape"
}
step "B's messaging program starts again on a landscape screen and shows the draft resumed" landscape
echo
echo "The read road: A sends B a show of three slides, B reads, plays and answers it, A reads its reports."
read_shots="$PWD/$build/demo-read"
rm -rf "$read_shots"
# No form left open by an earlier step stands in the way, and B's read form
# opens on a portrait screen.
step "Both messaging programs stop" eval 'on "$device_a" messaging stop && on "$device_b" messaging stop'
show_key=""
send_show() {
    local show="$device_a/fs/Demo/Show" import_out
    rm -rf "$show" && mkdir -p "$show" || return 1
    convert -size 160x120 xc:red -fill white -draw 'circle 80,60 80,30' "$show/1.jpg" &&
        printf 'Call +15550001 or see http://example.com/x' > "$show/2.txt" &&
        convert -size 80x60 xc:'#00c000' "$show/3.gif" &&
        ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=880:sample_rate=8000:duration=1 -ac 1 -c:a pcm_u8 \
            "$show/4.wav" &&
        printf '<html><body><p>Slides</p></body></html>' > "$show/5.html" || return 1
    cat > "$show/mms.smil" <<'SMIL'
<smil><head><layout><root-layout background-color="#FFFFFF" width="240" height="320"/><region id="Image" left="0%" top="0%" width="100%" height="70%" fit="meet"/><region id="Text" left="0%" top="70%" width="100%" height="30%" fit="meet"/></layout></head><body><par dur="2000ms"><img src="1.jpg" region="Image"/><text src="2.txt" region="Text"/></par><par dur="2000ms"><img src="3.gif" region="Image"/><audio src="4.wav"/></par><par dur="2000ms"><text src="5.html" region="Text"/></par></body></smil>
SMIL
    on "$device_a" package pack /Demo/Show /Demo/show.mms || return 1
    # The show is filed in A's Inbox and sent on with A's compose form, so that
    # the message asks A's delivery and read reports as A's settings say: a
    # package sent through the client API asks none.
    import_out=$(on "$device_a" store import /Demo/show.mms --from +15550003 --subject Slides) || return 1
    echo "$import_out"
    local imported
    imported=$(tail -n 1 <<<"$import_out")
    said_by "$device_a" compose forward "$imported" --to +15550002 --send || return 1
    follow "$device_a" "$(composed sent)"
}
step "A sends B the show: a JPEG and a text with a number and a link; a GIF and a 1 s WAV; an HTML text" send_show
receive_show() {
    until_messages 60 "$device_b" 'Slides$' 1 || return 1
    show_key=$found_key
}
step "B's transport retrieves it" receive_show
step "B reads the show slide by slide and plays it to its end, with screenshots" eval 'has_key "received show" "$show_key" &&
    on "$device_b" read "$show_key" --slides --play --wait 60 --screenshots "$read_shots/show"'
# report_of KIND: the key of A's Inbox entry of that kind for the show.
report_of() {
    "$tessaly" --device "$device_a" inbox | awk -F'\t' -v kind="$1" '$2 == kind && $5 ~ /Slides$/ { print $1; exit }'
}
step "A's read report arrives" until_shows 60 $'\tread-report\t.*Slides' "$device_a" inbox
step "B opens the show's details" eval 'has_key "received show" "$show_key" &&
    on "$device_b" read "$show_key" --details --wait 60 --screenshots "$read_shots/details"'
reply_show() {
    has_key "received show" "$show_key" || return 1
    on "$device_b" read "$show_key" --reply --wait 60 || return 1
    said_by "$device_b" compose current --slide-text "Seen, thanks" --send --screenshots "$read_shots/reply" || return 1
    follow "$device_b" "$(composed sent)"
}
step "B replies from the read form and sends with the compose form it opened" reply_show
step "A receives B's reply" eval 'until_messages 60 "$device_a" "^Re: ?.*Slides$" 1'
reports_read() {
    local read_report delivery
    read_report=$(report_of read-report)
    has_key "read report" "$read_report" || return 1
    on "$device_a" read "$read_report" --delete --wait 60 --screenshots "$read_shots/a-read-report" || return 1
    until_shows 60 $'\tdelivery-report\t.*Slides' "$device_a" inbox >/dev/null || return 1
    delivery=$(report_of delivery-report)
    has_key "delivery report" "$delivery" &&
        on "$device_a" read "$delivery" --wait 60 --screenshots "$read_shots/a-delivery-report"
}
step "A opens its read report and deletes it, then opens its delivery report" reports_read
read_landscape() {
    has_key "received show" "$show_key" || return 1
    on "$device_b" messaging stop || return 1
    echo "(TESSALY_SCREEN=320x240)"
    TESSALY_SCREEN=320x240 said_by "$device_b" read "$show_key" --slides --wait 60 \
        --screenshots "$read_shots/landscape"
}
step "B's messaging program starts again on a landscape screen: the show's slides" read_landscape
step "Both transports stop" eval 'on "$device_a" transport stop && on "$device_b" transport stop'
# Each transport started its device's messaging program when it started.
step "Both messaging programs stop" eval 'on "$device_a" messaging stop && on "$device_b" messaging stop'
stop_centre
trap - EXIT
echo "The centre's log of the transport and compose roads:"
tail -n +$((log_seen + 1)) "$mmsc_data/log"
rm -rf "$said_dir"
list_shots() {
    echo "Screenshots of the $1: ${2#"$PWD"/}"
    [ -d "$2" ] || return 0
    find "$2" -name '*.png' | sort | while read -r shot; do
        echo "  ${shot#"$2"/} $(identify -format '%wx%h' "$shot"), $(stat -c %s "$shot") bytes"
    done
}
list_shots "read form" "$read_shots"
list_shots "compose form" "$shots"
settings_shots="$PWD/$build/demo-settings"
# show_settings: A's settings sheet, opened through Main > Settings as a user
# does, each of its pages shown and photographed, then cancelled.
show_settings() {
    rm -rf "$settings_shots"
    local pages=() page
    for page in 0 1 2 3; do
        pages+=(--page "$page")
    done
    on "$device_a" settings sheet "${pages[@]}" --screenshots "$settings_shots" --cancel --wait 60 || return 1
    on "$device_a" messaging stop
}
step "A's MMS settings sheet, each page in turn" show_settings
list_shots "settings sheet" "$settings_shots"
if [ ${#failed_steps[@]} -gt 0 ]; then
    echo "Steps that failed: ${#failed_steps[@]}"
    printf '  %s\n' "${failed_steps[@]}"
    exit 1
fi
