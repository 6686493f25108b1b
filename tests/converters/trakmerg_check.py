"""End-to-end checks of trakmerg with an independent reader: every peer MIDI file and generated
format 1 files go through it, plain and with -exact, and mido reads the outputs back to compare
their absolute-time event lists with the merge of the source's tracks."""

import os

import mido

from independent_check import expect_refused
from smf_check import (STOPPED_BY_READER, Checker, chunks_well_formed, copied_tracks, expect, expect_output,
                       header_fields, merged_tracks, read_midi, rich_track, save, timeline)

# What -exact may re-send before a note-on: controllers, program, pressures and pitch bend.
REFRESHED = {0xA0, 0xB0, 0xC0, 0xD0, 0xE0}


def is_note_on(key):
    return key[0] & 0xF0 == 0x90 and key[2] != 0


def merge(checker, work, source_path, partial):
    destination = os.path.join(work, 'merged.mid')
    run = checker.run('trakmerg', ['-q', source_path, destination], work)
    expect(run.status == (1 if partial else 0), f'trakmerg status {run.status}: {run.out}{run.err}')
    expected = merged_tracks(copied_tracks(read_midi(source_path)))
    expect_output(destination, (0, header_fields(source_path)[2]), expected, 'trakmerg', partial)


def merge_exact(checker, work, source_path):
    """Every event of the plain merge, in its order and at its time; anything more is a setting
    re-sent at the time of the next event, a note-on on the same channel."""
    destination = os.path.join(work, 'exact.mid')
    run = checker.run('trakmerg', ['-q', '-e', source_path, destination], work)
    expect(run.status == 0, f'trakmerg -exact status {run.status}: {run.out}{run.err}')
    expect(chunks_well_formed(destination), 'trakmerg -exact: not well formed')
    plain, plain_end = merged_tracks(copied_tracks(read_midi(source_path)))[0]
    output = read_midi(destination)
    expect(output is not None and len(output.tracks) == 1, 'trakmerg -exact: not one track that mido reads')
    events, end = timeline(output.tracks[0])
    matched = 0
    for at, (time, key) in enumerate(events):
        if matched < len(plain) and (time, key) == plain[matched]:
            matched += 1
            continue
        expect(key[0] & 0xF0 in REFRESHED, f'trakmerg -exact: event {at} {key} is not a setting')
        expect(matched < len(plain) and plain[matched][0] == time and is_note_on(plain[matched][1]) and
               plain[matched][1][0] & 0x0F == key[0] & 0x0F,
               f'trakmerg -exact: event {at} {key} does not come right before a note-on of its channel')
    expect(matched == len(plain), f'trakmerg -exact: {len(plain) - matched} events of the merge missing')
    expect(end == plain_end, f'trakmerg -exact: ends at {end}, expected {plain_end}')


def check_peer_file(checker, work, path):
    fields = header_fields(path)
    if read_midi(path) is None or fields is None:
        # Damaged beyond what mido reads: no crash, and whatever is written stays well formed.
        checker.run('trakmerg', ['-q', path, 'merged.mid'], work)
        for output in os.listdir(work):
            expect(chunks_well_formed(os.path.join(work, output)), f'{output} is not well formed')
        return
    if fields[0] != 1:
        expect_refused(checker, work, 'trakmerg', path)
        return
    partial = os.path.basename(path) in STOPPED_BY_READER
    merge(checker, work, path, partial)
    if not partial:
        merge_exact(checker, work, path)


def check_conflicting_tracks(checker, work):
    # Two tracks on one channel with their own program, volume, pressure and bend; notes alternate.
    def part(program, volume, bend, offset):
        return mido.MidiTrack([
            mido.Message('program_change', channel=0, program=program),
            mido.Message('control_change', channel=0, control=7, value=volume),
            mido.Message('pitchwheel', channel=0, pitch=bend),
            mido.Message('aftertouch', channel=0, value=volume // 2),
            mido.Message('note_on', channel=0, note=60 + offset, velocity=90, time=offset),
            mido.Message('note_off', channel=0, note=60 + offset, velocity=0, time=100),
            mido.Message('note_on', channel=0, note=62 + offset, velocity=90, time=100),
            mido.Message('note_off', channel=0, note=62 + offset, velocity=0, time=100),
        ])
    path = save(os.path.join(work, 'parts.mid'), 1, [rich_track(), part(5, 100, 1000, 0), part(9, 50, -1000, 50)])
    merge(checker, work, path, False)
    merge_exact(checker, work, path)


def main():
    checker = Checker(__doc__)
    checker.check('conflicting tracks', check_conflicting_tracks)
    checker.check_peer_files(check_peer_file)
    checker.finish()


if __name__ == '__main__':
    main()
