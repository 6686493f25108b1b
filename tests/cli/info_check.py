"""`cadenzor-cli info --json` against an independent reader: for every valid peer MIDI file and every
file of a generated corpus, mido's format, track count, per-track notes, channels, events, end ticks
and names, and a duration timed from mido's tempo events; damaged and non-MIDI files get their status,
an error with its offset, and exit status 1."""

import codecs
import json
import os
import random
import sys

import mido

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'converters'))

from smf_check import (STOPPED_BY_READER, Checker, chunks_well_formed, expect, header_fields, read_midi,  # noqa: E402
                       rich_track, save)

DEFAULT_TEMPO = 500000
SECONDS_TOLERANCE = 0.001


def _latin1_fallback(error):
    """Each byte that is not valid UTF-8 stands for the Latin-1 character of its value."""
    return error.object[error.start:error.start + 1].decode('latin-1'), error.start + 1


codecs.register_error('latin1-fallback', _latin1_fallback)


def midi_text(text):
    """mido's Latin-1 reading of a text event, read again as cadenzor-cli writes texts."""
    return text.encode('latin-1').decode('utf-8', errors='latin1-fallback')


def run_info(checker, work, paths):
    run = checker.run('cadenzor-cli', ['info', '--json'] + list(paths), work)
    lines = run.out.encode('latin-1').decode('utf-8').splitlines()
    expect(len(lines) == len(paths), f'{len(lines)} lines for {len(paths)} files')
    records = [json.loads(line) for line in lines]
    for record, path in zip(records, paths):
        expect(record['path'] == path, f'record of {record["path"]} in the place of {path}')
    return run, records


def seconds_of(track, division, tempo=DEFAULT_TEMPO):
    """The seconds of a track's end under its own tempo events, the tick of its last tempo event and that
    tempo."""
    seconds, now, last = 0.0, 0, 0
    for msg in track:
        now += msg.time
        if msg.is_meta and msg.type == 'set_tempo':
            seconds += (now - last) * tempo / (division * 1e6)
            last, tempo = now, msg.tempo
    return seconds + (now - last) * tempo / (division * 1e6), last, tempo


def expected_seconds(smf, format_, division):
    """The issue's rule: the first track's tempo in format 0 and 1, each song's own in format 2."""
    if division == 0 or division & 0x8000:
        return None
    if format_ == 2:
        return max((seconds_of(track, division)[0] for track in smf.tracks), default=0.0)
    ends = [sum(msg.time for msg in track) for track in smf.tracks]
    if not ends:
        return 0.0
    end = sum(msg.time for msg in smf.tracks[0])
    seconds, _, tempo = seconds_of(smf.tracks[0], division)
    return seconds + (max(ends) - end) * tempo / (division * 1e6)


def expect_agreement(record, smf, path):
    format_, _, division = header_fields(path)
    expect(record['status'] == 'ok', f'status {record["status"]}, error {record["error"]}')
    expect(record['error'] is None and record['error_offset'] is None, 'an error on a valid file')
    expect(record['format'] == format_, f'format {record["format"]}, mido {format_}')
    expect(record['division'] == division, f'division {record["division"]}, file {division}')
    expect(len(record['tracks']) == len(smf.tracks), f'{len(record["tracks"])} tracks, mido {len(smf.tracks)}')
    total = 0
    for number, (got, track) in enumerate(zip(record['tracks'], smf.tracks), start=1):
        notes = sum(1 for msg in track if msg.type == 'note_on' and msg.velocity > 0)
        channels = sorted({msg.channel + 1 for msg in track if not msg.is_meta and hasattr(msg, 'channel')})
        names = [msg.name for msg in track if msg.is_meta and msg.type == 'track_name']
        want = {
            'events': len(track),
            'notes': notes,
            'channels': channels,
            'end_ticks': sum(msg.time for msg in track),
            'name': midi_text(names[0]) if names else None,
        }
        for key, value in want.items():
            expect(got[key] == value, f'track {number} {key}: {got[key]!r}, mido {value!r}')
        total += notes
    expect(record['notes'] == total, f'notes {record["notes"]}, mido {total}')
    ends = [track['end_ticks'] for track in record['tracks']]
    expect(record['duration_ticks'] == max(ends, default=0), 'duration_ticks is not the largest end_ticks')
    seconds = expected_seconds(smf, format_, division)
    if seconds is None:
        expect(record['duration_seconds'] is None, f'duration {record["duration_seconds"]} with no quarter notes')
    else:
        got = record['duration_seconds']
        expect(got is not None and abs(got - seconds) < SECONDS_TOLERANCE, f'duration {got}, mido {seconds}')


def expect_failure(run, record, path):
    expect(run.status == 1, f'exit status {run.status} for a file that does not read')
    expected = 'not-midi' if header_fields(path) is None and read_midi(path) is None else None
    expect(record['status'] in ('damaged', 'not-midi'), f'status {record["status"]}')
    if expected:
        expect(record['status'] == expected, f'status {record["status"]}, expected {expected}')
    expect(record['error'], 'no error message')
    offset = record['error_offset']
    expect(isinstance(offset, int) and 0 <= offset <= os.path.getsize(path), f'error offset {offset}')
    if record['status'] == 'not-midi':
        expect(record['format'] is None and record['tracks'] == [], 'a format or tracks without a header')


def check_peer_file(checker, work, path):
    run, (record,) = run_info(checker, work, [path])
    smf = read_midi(path)
    valid = smf is not None and chunks_well_formed(path) and os.path.basename(path) not in STOPPED_BY_READER
    if valid:
        expect(run.status == 0, f'exit status {run.status}: {run.err}')
        expect_agreement(record, smf, path)
    elif record['status'] == 'ok':
        # mido refuses some files the reader takes by its own rules; the counts still agree where mido reads.
        expect(run.status == 0, f'exit status {run.status} for a file read to its end')
    else:
        expect_failure(run, record, path)


# The generated corpus: the shapes of the converters' checks and random files of every event kind.

def named_track(name_bytes, events, end=0):
    track = mido.MidiTrack([mido.MetaMessage('track_name', name=name_bytes.decode('latin-1'))] + events)
    track.append(mido.MetaMessage('end_of_track', time=end))
    return track


def random_track(dice, channels, length):
    events = []
    for _ in range(length):
        kind = dice.randrange(10)
        channel = dice.choice(channels)
        time = dice.choice([0, 0, 1, 7, 120, 500, 20000])
        if kind < 4:
            events.append(mido.Message('note_on', channel=channel, note=dice.randrange(128),
                                       velocity=dice.randrange(128), time=time))
        elif kind == 4:
            events.append(mido.Message('note_off', channel=channel, note=dice.randrange(128), time=time))
        elif kind == 5:
            events.append(mido.Message('control_change', channel=channel, control=dice.randrange(120),
                                       value=dice.randrange(128), time=time))
        elif kind == 6:
            events.append(mido.Message('program_change', channel=channel, program=dice.randrange(128), time=time))
        elif kind == 7:
            events.append(mido.MetaMessage('set_tempo', tempo=dice.randrange(100000, 2000000), time=time))
        elif kind == 8:
            events.append(mido.MetaMessage('lyrics', text=dice.choice(['la', 'l\u00e4', '"q"', 'a\\b']), time=time))
        else:
            events.append(mido.Message('pitchwheel', channel=channel, pitch=dice.randrange(-8192, 8191), time=time))
    events.append(mido.MetaMessage('end_of_track', time=dice.choice([0, 96])))
    return mido.MidiTrack(events)


def corpus(work):
    """(name, path) of every generated file."""
    dice = random.Random(15)
    files = []

    def add(name, format_, tracks, division=96):
        files.append((name, save(os.path.join(work, name + '.mid'), format_, tracks, division)))

    add('rich format 0', 0, [rich_track()], 480)
    add('rich format 1 with a tempo track', 1, [named_track(b'tempo', [mido.MetaMessage('set_tempo', tempo=300000),
                                                                       mido.MetaMessage('set_tempo', tempo=900000,
                                                                                        time=1000)]),
                                                rich_track()], 480)
    add('three songs', 2, [rich_track(), named_track(b'second', [mido.MetaMessage('set_tempo', tempo=1000000),
                                                                 mido.Message('note_on', note=70, time=9)], 99),
                           named_track(b'', [])])
    add('SMPTE division', 1, [rich_track()], 0xE728)
    add('names in Latin-1, UTF-8 and with control characters', 1,
        [named_track(b'Caf\xe9 \xc3\xa9t\xc3\xa9', []), named_track(b'tab\there "quoted" \\ \x01\x1f\x7f', []),
         named_track(b'\xed\xa0\x80 surrogate, \xc0\xaf overlong, \xf4\x90\x80\x80 too high', [])])
    add('a name longer than the reader\'s window', 1, [named_track(b'n' * 300, [mido.MetaMessage('text', text='t' * 3000)])])
    add('no tracks', 1, [])
    for number in range(12):
        format_ = number % 3
        count = 1 if format_ == 0 else dice.randrange(1, 6)
        tracks = [random_track(dice, dice.sample(range(16), dice.randrange(1, 4)), dice.randrange(0, 400))
                  for _ in range(count)]
        add(f'random {number} (format {format_})', format_, tracks, dice.choice([24, 96, 480, 960]))
    return files


def check_corpus(checker, work):
    files = corpus(work)
    run, records = run_info(checker, work, [path for _, path in files])
    expect(run.status == 0, f'exit status {run.status} over the corpus')
    for (name, path), record in zip(files, records):
        try:
            expect_agreement(record, read_midi(path), path)
        except Exception as failure:
            raise type(failure)(f'{name}: {failure}')


def check_damaged_corpus(checker, work):
    """Cut and spoiled copies of a valid file, each with the reader's error at its offset."""
    whole = save(os.path.join(work, 'whole.mid'), 1, [rich_track(), rich_track()])
    with open(whole, 'rb') as f:
        data = f.read()
    second_track = data.index(b'MTrk', 20)
    cases = {
        # An error that ran into the end of the file points at that end.
        'cut in the header': (data[:10], 'not-midi', 'unexpected end of file', 10),
        'cut in a track': (data[:len(data) - 9], 'damaged', 'unexpected end of file', len(data) - 9),
        'second track tag spoiled': (data[:second_track] + b'XTrk' + data[second_track + 4:], 'damaged',
                                     'missing midi track MTrk', second_track),
        'text file': (b'just text\n', 'not-midi', 'missing midi header MThd', 0),
    }
    paths = []
    for name, (content, _, _, _) in cases.items():
        paths.append(os.path.join(work, name.replace(' ', '-') + '.mid'))
        with open(paths[-1], 'wb') as f:
            f.write(content)
    # A good file among them: the exit status still tells the failures.
    run, records = run_info(checker, work, paths + [whole])
    expect(run.status == 1, f'exit status {run.status}')
    expect(records[-1]['status'] == 'ok', 'the good file among damaged ones')
    for (name, (_, status, error, offset)), record in zip(cases.items(), records):
        expect(record['status'] == status, f'{name}: status {record["status"]}')
        expect(record['error'] == error, f'{name}: error {record["error"]!r}')
        if offset is not None:
            expect(record['error_offset'] == offset, f'{name}: offset {record["error_offset"]}, expected {offset}')
        expect(isinstance(record['error_offset'], int), f'{name}: no error offset')


def main():
    checker = Checker(__doc__)
    checker.check('generated corpus', check_corpus)
    checker.check('damaged corpus', check_damaged_corpus)
    checker.check_peer_files(check_peer_file)
    checker.finish()


if __name__ == '__main__':
    main()
