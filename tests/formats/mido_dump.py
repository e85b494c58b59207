#!/usr/bin/env python3
"""Prints, as JSON, what mido reads from a Standard MIDI File: the file type, the ticks per
quarter note and, per track, one line per message: its absolute tick, its mido type and its
attributes sorted by name ("288 note_on channel=0 note=60 velocity=100").

The MIDI export tests compare our files with this independent reader. Exit code 3 means
mido is not installed, 2 that the file could not be read."""

import json
import sys

try:
    import mido
except ImportError:
    print("mido is not installed", file=sys.stderr)
    sys.exit(3)


def describe(message, tick):
    fields = message.dict()
    kind = fields.pop("type")
    fields.pop("time", None)
    parts = [str(tick), kind] + ["%s=%s" % (name, fields[name]) for name in sorted(fields)]
    return " ".join(parts)


def main():
    try:
        midi = mido.MidiFile(sys.argv[1])
    except Exception as error:  # mido reports bad files with several exception types
        print("unreadable: %s" % error, file=sys.stderr)
        return 2

    tracks = []
    for track in midi.tracks:
        tick = 0
        lines = []
        for message in track:
            tick += message.time
            lines.append(describe(message, tick))
        tracks.append(lines)

    print(json.dumps({"type": midi.type, "ticksPerBeat": midi.ticks_per_beat, "tracks": tracks}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
