"""End-to-end checks of chansplt, songsplt and songpack with an independent reader: generated files
and every peer MIDI file go through each tool that applies, and mido reads the outputs back to
compare their absolute-time event lists with the source's."""

import os

import mido

from smf_check import (Checker, chunks_well_formed, expect, expect_track, header_fields, is_channel_event,
                       read_midi, timeline, event_key)

FIXED_TEMPO = event_key(mido.MetaMessage('set_tempo', tempo=500000))

# Peer files that mido reads but our reader stops at, as its rules say: undefined status bytes.
STOPPED_BY_READER = {
    'test-illegal-message-f1-xx.mid',  # F1 is no status the reader knows
}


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


def expect_output(path, fields, tracks, what, partial=False):
    """The file at path has the header fields and the tracks; partial: it may end early."""
    expect(os.path.exists(path), f'{what}: no output')
    expect(chunks_well_formed(path), f'{what}: not well formed')
    format_, count, division = header_fields(path)
    expect((format_, division) == fields, f'{what}: format and division {(format_, division)}, expected {fields}')
    output = read_midi(path)
    expect(output is not None, f'{what}: mido cannot read it')
    if not partial:
        expect(count == len(tracks), f'{what}: {count} tracks, expected {len(tracks)}')
    expect(len(output.tracks) <= len(tracks), f'{what}: {len(output.tracks)} tracks, expected {len(tracks)}')
    for number, (actual, expected) in enumerate(zip(output.tracks, tracks), start=1):
        expect_track(timeline(actual), expected, f'{what} track {number}', prefix_only=partial)


def convert_chansplt(checker, work, source_path, source, partial):
    destination = os.path.join(work, 'split.mid')
    run = checker.run('chansplt', [source_path, destination], work)
    expect(run.status == (1 if partial else 0), f'chansplt status {run.status}: {run.out}{run.err}')
    division = header_fields(source_path)[2]
    expect_output(destination, (1, division), chansplt_tracks(source), 'chansplt', partial)


def convert_songpack(checker, work, source_path, source, partial):
    destination = os.path.join(work, 'packed.mid')
    run = checker.run('songpack', [source_path, destination], work)
    expect(run.status == (1 if partial else 0), f'songpack status {run.status}: {run.err}')
    division = header_fields(source_path)[2]
    expect_output(destination, (2, division), copied_tracks(source), 'songpack', partial)
    return destination


def convert_songsplt(checker, work, source_path, source, partial, prefix='song'):
    run = checker.run('songsplt', ['-q', '-prefix', os.path.join(work, prefix), source_path], work)
    expect(run.status == (1 if partial else 0), f'songsplt status {run.status}: {run.out}{run.err}')
    division = header_fields(source_path)[2]
    songs = copied_tracks(source)
    for number, song in enumerate(songs, start=1):
        output = os.path.join(work, f'{prefix}{number}.mid')
        if partial and not os.path.exists(output):
            break
        expect_output(output, (0, division), song_file_tracks(song), f'songsplt song {number}', partial)
    expect(not os.path.exists(os.path.join(work, f'{prefix}{len(songs) + 1}.mid')), 'songsplt: one file too many')


def convert_format_0(checker, work, source_path, partial=False):
    """chansplt and songpack, then songsplt on songpack's output: the round trip 0 to 2 to 0."""
    source = read_midi(source_path)
    convert_chansplt(checker, work, source_path, source, partial)
    packed = convert_songpack(checker, work, source_path, source, partial)
    if not partial:
        convert_songsplt(checker, work, packed, read_midi(packed), False, prefix='back')


def expect_refused(checker, work, tool, source_path):
    destination = os.path.join(work, 'refused.mid')
    args = ['-q', '-prefix', os.path.join(work, 'refused'), source_path] if tool == 'songsplt' else [source_path,
                                                                                                       destination]
    run = checker.run(tool, args, work)
    expect(run.status == 1, f'{tool} took a source it does not convert')
    expect(not any(name.startswith('refused') for name in os.listdir(work)), f'{tool} left an output behind')


def check_peer_file(checker, work, path):
    name = os.path.basename(path)
    fields = header_fields(path)
    source = read_midi(path)
    if source is None or fields is None:
        # Damaged beyond what mido reads: no crash, and whatever is written stays well formed.
        for tool, args in (('chansplt', [path, 'a.mid']), ('songpack', [path, 'b.mid']),
                           ('songsplt', ['-q', '-prefix', 'c', path])):
            checker.run(tool, args, work)
        for output in os.listdir(work):
            expect(chunks_well_formed(os.path.join(work, output)), f'{output} is not well formed')
        return
    partial = name in STOPPED_BY_READER
    if fields[0] == 0:
        convert_format_0(checker, work, path, partial)
        expect_refused(checker, work, 'songsplt', path)
    else:
        expect_refused(checker, work, 'chansplt', path)
        expect_refused(checker, work, 'songpack', path)
        if fields[0] == 2:
            convert_songsplt(checker, work, path, source, partial)
        else:
            expect_refused(checker, work, 'songsplt', path)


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
        mido.Message('tune_request'),
        mido.Message('clock', time=1),
        mido.Message('note_off', channel=0, note=60, velocity=64, time=100000),
        mido.Message('note_on', channel=9, note=36, velocity=0),
        mido.Message('control_change', channel=15, control=7, value=100, time=3),
        mido.MetaMessage('end_of_track', time=480),
    ]
    return mido.MidiTrack(sequence)


def save(path, format_, tracks, division=96):
    smf = mido.MidiFile(type=1 if format_ == 0 and len(tracks) > 1 else format_, ticks_per_beat=division)
    smf.tracks.extend(tracks)
    smf.save(path)
    if format_ == 0 and len(tracks) > 1:  # a header that says 0 over several tracks
        with open(path, 'r+b') as f:
            f.seek(9)
            f.write(b'\x00')
    return path


def check_rich_format_0(checker, work):
    convert_format_0(checker, work, save(os.path.join(work, 'rich.mid'), 0, [rich_track()], division=480))


def check_format_0_over_two_tracks(checker, work):
    second = mido.MidiTrack([mido.Message('note_on', channel=3, note=50, velocity=80, time=20),
                             mido.Message('note_off', channel=3, note=50, velocity=0, time=40),
                             mido.MetaMessage('end_of_track', time=5)])
    convert_format_0(checker, work, save(os.path.join(work, 'two.mid'), 0, [rich_track(), second]))


def check_three_songs(checker, work):
    songs = [rich_track(),
             mido.MidiTrack([mido.MetaMessage('set_tempo', tempo=1000000), mido.Message('note_on', note=70, time=9),
                             mido.MetaMessage('end_of_track', time=99)]),
             mido.MidiTrack([mido.MetaMessage('end_of_track')])]
    path = save(os.path.join(work, 'songs.mid'), 2, songs, division=0xE728)
    convert_songsplt(checker, work, path, read_midi(path), False)


def main():
    checker = Checker(__doc__)
    checker.check('rich format 0', check_rich_format_0)
    checker.check('format 0 over two tracks', check_format_0_over_two_tracks)
    checker.check('three songs', check_three_songs)
    for path in checker.peer_files():
        checker.check(os.path.basename(path), check_peer_file, path)
    checker.finish()


if __name__ == '__main__':
    main()
