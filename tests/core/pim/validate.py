"""Reads an exported vCalendar or vCard file the way a receiving calendar or
address book would, and prints what it understood, one fact per line.

    validate.py vcalendar FILE [OCCURRENCES]
        strict read (validate=True); prints the decoded SUMMARY, DESCRIPTION
        and LOCATION of the event or to-do and, when it recurs, its first
        OCCURRENCES start times in UTC.
    validate.py vcard FILE [PICTURE [SOUND]]
        read without validation; prints the decoded N, FN and NOTE and
        whether PHOTO (and SOUND) decode to the given files' bytes.

Exits 1 with the reader's complaint on stderr when the file is refused.
"""
import datetime
import sys

import vobject


def show(name, value):
    print(name, repr(value))


def calendar(text, occurrences):
    cal = vobject.readOne(text, allowQP=True, validate=True)
    items = list(getattr(cal, "vevent_list", [])) + list(getattr(cal, "vtodo_list", []))
    if len(items) != 1:
        raise ValueError("expected one event or to-do, found %d" % len(items))
    item = items[0]
    for name in ("summary", "description", "location"):
        if hasattr(item, name):
            show(name.upper(), getattr(item, name).value)
    if hasattr(item, "rrule"):
        rules = item.getrruleset(addRDate=True)
        for when in list(rules)[:occurrences]:
            if when.tzinfo is None:
                raise ValueError("floating occurrence %s" % when)
            print("OCCURRENCE", when.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def card(text, picture, sound):
    vcard = vobject.readOne(text, allowQP=True)
    if hasattr(vcard, "n"):
        n = vcard.n.value
        show("N", [n.family, n.given, n.additional, n.prefix, n.suffix])
    for name in ("fn", "note"):
        if hasattr(vcard, name):
            show(name.upper(), getattr(vcard, name).value)
    if picture is not None:
        print("PHOTO", "same" if vcard.photo.value == read_bytes(picture) else "different")
    if sound is not None:
        print("SOUND", "same" if vcard.sound.value == read_bytes(sound) else "different")


def main(argv):
    kind, path = argv[1], argv[2]
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    if kind == "vcalendar":
        calendar(text, int(argv[3]) if len(argv) > 3 else 0)
    elif kind == "vcard":
        card(text, argv[3] if len(argv) > 3 else None, argv[4] if len(argv) > 4 else None)
    else:
        raise ValueError("unknown kind " + kind)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except Exception as error:  # the reader's complaint is the result
        print("%s: %s" % (type(error).__name__, error), file=sys.stderr)
        sys.exit(1)
