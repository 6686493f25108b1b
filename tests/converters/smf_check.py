"""Shared helpers of the end-to-end checks: run the built converters, read files back with mido (an
SMF reader no one here wrote) and compare absolute-time event lists."""

import argparse
import os
import subprocess
import sys
import tempfile
import traceback

import mido

# GS reset, GS exit and XG system-on bodies with the device number at index 1. The copier writes
# every device number 0x10 to 0x1F as 0x10, so both sides are compared with 0x10 there.
_RESET_PREFIXES = [
    (0x41, None, 0x42, 0x12, 0x40, 0x00, 0x7F),
    (0x43, None, 0x4C, 0x00, 0x00, 0x7E, 0x00),
]


def event_key(msg):
    """The bytes of an event without its delta, with the two spellings of one event made equal."""
    data = tuple(msg.bytes())
    status = data[0]
    if status & 0xF0 == 0x90 and data[2] == 0:  # a note-on of velocity 0 is a note-off
        return (0x80 | (status & 0x0F), data[1], 0)
    if status == 0xF0 and len(data) > 2 and 0x10 <= data[2] <= 0x1F:
        body = data[1:]
        for prefix in _RESET_PREFIXES:
            if len(body) > len(prefix) and all(p is None or p == b for p, b in zip(prefix, body)):
                return (0xF0, body[0], 0x10) + body[2:]
    return data


def is_channel_event(key):
    return 0x80 <= key[0] < 0xF0


def timeline(track):
    """(absolute time, event key) of every event but the end of track, and the track's end time."""
    now = 0
    events = []
    for msg in track:
        now += msg.time
        if msg.is_meta and msg.type == 'end_of_track':
            continue
        events.append((now, event_key(msg)))
    return events, now


def read_midi(path):
    """The file as mido reads it, or None when mido cannot read it."""
    try:
        return mido.MidiFile(path)
    except Exception:  # mido reports damage with several exception types
        return None


def header_fields(path):
    """(format, track count, division) of a file that starts with an "MThd" chunk, else None."""
    with open(path, 'rb') as f:
        head = f.read(14)
    if len(head) < 14 or head[:4] != b'MThd':
        return None
    return tuple(int.from_bytes(head[at:at + 2], 'big') for at in (8, 10, 12))


def chunks_well_formed(path):
    """True when the file is a header chunk followed by exactly the counted track chunks, each ending
    with an end-of-track event."""
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) < 14 or data[:4] != b'MThd':
        return False
    at = 8 + int.from_bytes(data[4:8], 'big')
    count = int.from_bytes(data[10:12], 'big')
    tracks = 0
    while at < len(data):
        if data[at:at + 4] != b'MTrk' or at + 8 > len(data):
            return False
        length = int.from_bytes(data[at + 4:at + 8], 'big')
        end = at + 8 + length
        if end > len(data) or data[end - 3:end] != b'\xff\x2f\x00':
            return False
        at = end
        tracks += 1
    return tracks == count


# Peer files that mido reads but our reader stops at, as its rules say.
STOPPED_BY_READER = {
    'test-illegal-message-f1-xx.mid',  # F1 is no status the reader knows
}

FIXED_TEMPO = (0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20)  # songsplt's 500000 at the start of every song


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def expect_track(actual, expected, what):
    """actual and expected are (events, end) pairs."""
    events, end = actual
    want_events, want_end = expected
    if events != want_events:
        for i, (got, want) in enumerate(zip(events, want_events)):
            if got != want:
                raise Failure(f'{what}: event {i} is {got}, expected {want}')
        raise Failure(f'{what}: {len(events)} events, expected {len(want_events)}')
    expect(end == want_end, f'{what}: ends at {end}, expected {want_end}')


# What each tool should write: a list of (events, end) per output track.

def chansplt_tracks(source):
    # A format 0 header over several tracks: one song, the tracks in order.
    events, offset = [], 0
    for track in source.tracks:
        track_events, end = timeline(track)
        events += [(time + offset, key) for time, key in track_events]
        offset += end
    channels = sorted({key[0] & 0x0F for _, key in events if is_channel_event(key)})
    tracks = [[e for e in events if not is_channel_event(e[1])]]
    tracks += [[e for e in events if is_channel_event(e[1]) and e[1][0] & 0x0F == channel] for channel in channels]
    return [(track, offset) for track in tracks]


def copied_tracks(source):
    return [timeline(track) for track in source.tracks]


def song_file_tracks(song):
    events, end = song
    return [([(0, FIXED_TEMPO)] + events, end)]


def merged_tracks(tracks):
    """Parallel tracks as one, as trakmerg merges them: by time, on equal times by track, within a
    track in file order; it ends with the latest track."""
    events = []
    for number, (track_events, _) in enumerate(tracks):
        events += [(time, number, order, key) for order, (time, key) in enumerate(track_events)]
    events.sort()
    return [([(time, key) for time, _, _, key in events], max((end for _, end in tracks), default=0))]


def expect_output(path, fields, tracks, what, partial=False):
    """The file at path has the header fields and the tracks; partial: the run failed midway, which
    leaves no output under the final name and no temporary beside it."""
    if partial:
        folder = os.path.dirname(path) or '.'
        expect(not os.path.exists(path), f'{what}: a failed run left an output')
        expect(not any(name.endswith('.tmp') for name in os.listdir(folder)), f'{what}: a temporary is left')
        return
    expect(os.path.exists(path), f'{what}: no output')
    expect(chunks_well_formed(path), f'{what}: not well formed')
    format_, count, division = header_fields(path)
    expect((format_, division) == fields, f'{what}: format and division {(format_, division)}, expected {fields}')
    output = read_midi(path)
    expect(output is not None, f'{what}: mido cannot read it')
    expect(count == len(tracks), f'{what}: {count} tracks, expected {len(tracks)}')
    expect(len(output.tracks) <= len(tracks), f'{what}: {len(output.tracks)} tracks, expected {len(tracks)}')
    for number, (actual, expected) in enumerate(zip(output.tracks, tracks), start=1):
        expect_track(timeline(actual), expected, f'{what} track {number}')


def expect_refused(checker, work, tool, source_path):
    """The tool refuses a source it does not convert and writes nothing."""
    destination = os.path.join(work, 'refused.mid')
    args = ['-q', '-prefix', os.path.join(work, 'refused'), source_path] if tool == 'songsplt' else [source_path,
                                                                                                       destination]
    run = checker.run(tool, args, work)
    expect(run.status == 1, f'{tool} took a source it does not convert')
    expect(not any(name.startswith('refused') for name in os.listdir(work)), f'{tool} left an output behind')


# Generated sources: every kind of event, events too large for the reader's window, several songs.

def rich_track():
    sequence = [
        mido.MetaMessage('track_name', name='rich'),
        mido.MetaMessage('set_tempo', tempo=400000),
        mido.MetaMessage('time_signature', numerator=3, denominator=8),
        mido.MetaMessage('key_signature', key='Eb'),
        mido.MetaMessage('sequencer_specific', data=(0x7D, 1, 2)),
        mido.Message('sysex', data=(0x7E, 0x7F, 0x09, 0x01)),
        mido.Message('sysex', data=(0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41)),
        mido.Message('sysex', data=[i % 128 for i in range(2000)]),
        mido.MetaMessage('text', text='x' * 1500),
        mido.Message('program_change', channel=0, program=5),
        mido.Message('control_change', channel=0, control=101, value=0),
        mido.Message('control_change', channel=0, control=100, value=0),
        mido.Message('control_change', channel=0, control=6, value=12),
        mido.Message('note_on', channel=0, note=60, velocity=100),
        mido.Message('note_on', channel=9, note=36, velocity=90, time=10),
        mido.Message('pitchwheel', channel=1, pitch=-2000, time=5),
        mido.Message('aftertouch', channel=1, value=30),
        mido.Message('polytouch', channel=15, note=64, value=40),
        mido.Message('songpos', pos=300, time=7),
        mido.Message('song_select', song=3),
        mido.Message('note_off', channel=0, note=60, velocity=64, time=100000),
        mido.Message('note_on', channel=9, note=36, velocity=0),
        mido.Message('control_change', channel=15, control=7, value=100, time=3),
        mido.MetaMessage('end_of_track', time=480),
    ]
    return mido.MidiTrack(sequence)


def save(path, format_, tracks, division=96):
    """Writes the tracks with mido, then sets the header fields that mido does not write itself: a
    format 0 over several tracks, and any division (an SMPTE one too)."""
    smf = mido.MidiFile(type=1 if format_ == 0 and len(tracks) > 1 else format_)
    smf.tracks.extend(tracks)
    smf.save(path)
    with open(path, 'r+b') as f:
        f.seek(8)
        f.write(format_.to_bytes(2, 'big'))
        f.seek(12)
        f.write(division.to_bytes(2, 'big'))
    return path


class Run:
    """One run of a built tool: its exit status and both streams. A crash, a sanitizer report or any
    status but 0 and 1 fails the check at once."""

    def __init__(self, tools_dir, tool, args, cwd):
        done = subprocess.run([os.path.join(tools_dir, tool)] + list(args), cwd=cwd,
                              capture_output=True, timeout=60)
        self.status = done.returncode
        self.out = done.stdout.decode('latin-1')
        self.err = done.stderr.decode('latin-1')
        expect(self.status in (0, 1), f'{tool} {" ".join(args)} ended with status {self.status}: {self.err}')
        # A sanitizer build also ends with status 1 after its report.
        expect('Sanitizer' not in self.err and 'runtime error:' not in self.err, f'{tool} {" ".join(args)}: {self.err}')


# The exit status that CTest reports as a skipped test.
SKIPPED = 77


class Checker:
    """Collects checks, runs each in a fresh directory and reports every failure. A run given
    --testdata checks the peer MIDI files only (and is skipped when their folder is absent); a run
    without it does the checks on the files made here."""

    def __init__(self, description):
        parser = argparse.ArgumentParser(description=description)
        parser.add_argument('--tools-dir', required=True, help='directory of the built converters')
        parser.add_argument('--testdata', help='directory of the peer MIDI files')
        self.options = parser.parse_args()
        self.options.tools_dir = os.path.abspath(self.options.tools_dir)
        self.failures = []
        self.count = 0

    def run(self, tool, args, cwd):
        return Run(self.options.tools_dir, tool, args, cwd)

    def check(self, name, function, *args):
        """A check on files that the check makes itself."""
        if self.options.testdata is None:
            self._run(name, function, *args)

    def check_peer_files(self, function):
        """function(checker, work, path) for every peer file."""
        if self.options.testdata is None:
            return
        folder = os.path.abspath(self.options.testdata)
        if not os.path.isdir(folder):
            print(f'SKIPPED: the peer test files are not there: {folder}'
                  ' (set CADENZOR_TESTDATA_DIR to the collection\'s folder)')
            sys.exit(SKIPPED)
        for name in sorted(name for name in os.listdir(folder) if name.endswith('.mid')):
            self._run(name, function, os.path.join(folder, name))

    def _run(self, name, function, *args):
        self.count += 1
        with tempfile.TemporaryDirectory(prefix='cadenzor-e2e-') as work:
            try:
                function(self, work, *args)
            except Failure as failure:
                self.failures.append(f'{name}: {failure}')
            except Exception:
                self.failures.append(f'{name}: {traceback.format_exc()}')

    def finish(self):
        for failure in self.failures:
            print(f'FAIL {failure}')
        print(f'{self.count - len(self.failures)} of {self.count} checks passed')
        sys.exit(1 if self.failures else 0)
