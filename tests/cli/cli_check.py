"""End-to-end check of cadenzor-cli convert with an independent reader: a tree of generated files
and the peer MIDI files goes through --to 0, 1 and 2 with --recursive and --json; mido reads every
file written back and compares its absolute-time event lists with the source's, each backup must
hold the source's bytes, and files skipped or failed must be as they were."""

import json
import os
import shutil
import sys

import mido

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'converters'))

from smf_check import (FIXED_TEMPO, STOPPED_BY_READER, Checker, chansplt_tracks, chunks_well_formed,  # noqa: E402
                       copied_tracks, expect, expect_output, header_fields, merged_tracks, read_midi, rich_track,
                       save, timeline)


def split_by_channel(events, end):
    """chansplt's tracks for one track of events: the events of no channel, then one track per
    channel in channel order."""
    channels = sorted({key[0] & 0x0F for _, key in events if 0x80 <= key[0] < 0xF0})
    tracks = [[e for e in events if not 0x80 <= e[1][0] < 0xF0]]
    tracks += [[e for e in events if 0x80 <= e[1][0] < 0xF0 and e[1][0] & 0x0F == c] for c in channels]
    return [(track, end) for track in tracks]


def expected_in_place(source, source_format, target):
    if source_format == 0:
        return chansplt_tracks(source) if target == 1 else copied_tracks(source)
    return merged_tracks(copied_tracks(source))  # to 0, and to 2 through a format 0 file


def expected_song(song, target):
    events, end = song
    events = [(0, FIXED_TEMPO)] + events
    return [(events, end)] if target == 0 else split_by_channel(events, end)


def note_track(channel, notes, name=None):
    track = mido.MidiTrack()
    if name:
        track.append(mido.MetaMessage('track_name', name=name))
    for number in range(notes):
        track.append(mido.Message('note_on', channel=channel, note=40 + number, velocity=90, time=number * 7))
        track.append(mido.Message('note_off', channel=channel, note=40 + number, time=30))
    track.append(mido.MetaMessage('end_of_track', time=5))
    return track


def write_tree(root, peer_files):
    """A few dozen generated files in nested folders, with .kar and .rmi names, and the peer files."""
    for folder in ('', 'a', 'a/b', 'c'):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        base = os.path.join(root, folder)
        save(os.path.join(base, 'rich.mid'), 0, [rich_track()], division=480)
        save(os.path.join(base, 'band.kar'), 1, [mido.MidiTrack([mido.MetaMessage('set_tempo', tempo=600000)]),
                                                 note_track(0, 5), note_track(9, 8), note_track(3, 2)])
        save(os.path.join(base, 'medley.rmi'), 2, [rich_track(), note_track(1, 4), note_track(2, 3, 'third')],
             division=0xE728)
        save(os.path.join(base, 'two.mid'), 0, [note_track(4, 6), note_track(5, 3)])
        with open(os.path.join(base, 'notes.txt'), 'w') as text:
            text.write('not a MIDI file\n')
    if peer_files:
        os.makedirs(os.path.join(root, 'peer'))
        for path in peer_files:
            shutil.copy(path, os.path.join(root, 'peer'))


def snapshot(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, 'rb') as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def check_target(checker, work, target):
    tree = os.path.join(work, 'tree')
    write_tree(tree, checker.peer_files() if checker.have_peer_files else [])
    before = snapshot(tree)
    run = checker.run('cadenzor-cli', ['convert', '--to', str(target), '--recursive', '--yes', '--json', '--jobs', '4',
                                       'tree'], work)
    reports = [json.loads(line) for line in run.out.splitlines()]
    sources = {os.path.join('tree', path) for path in before if read_header_ok(os.path.join(tree, path))}
    expect({r['path'] for r in reports} == sources, f'reported {len(reports)} files, expected {len(sources)}')
    counts = {result: sum(r['result'] == result for r in reports) for result in ('converted', 'failed', 'skipped')}
    summary = run.err.rstrip('\n').split('\n')[-1]
    expect(f"{counts['converted']} converted, {counts['failed']} failed, {counts['skipped']} skipped" in summary,
           f'summary {summary!r}, counted {counts}')
    expect(run.status == (1 if counts['failed'] else 0), f'status {run.status}')
    expect(counts['converted'] > 10, f'only {counts["converted"]} converted')
    written = set()
    for report in reports:
        relative = os.path.relpath(report['path'], 'tree')
        original = before[relative]
        name = os.path.basename(relative)
        if report['result'] != 'converted':
            written.add(relative)
            expect(snapshot_file(tree, relative) == original, f'{relative} {report["result"]} but changed')
            continue
        source = read_midi(os.path.join(tree, report['backup'] and os.path.relpath(report['backup'], 'tree')
                                        or relative))
        division = header_fields(os.path.join(tree, relative))[2]
        partial = name in STOPPED_BY_READER
        if report['from'] in (0, 1):
            backup = os.path.relpath(report['backup'], 'tree')
            expect(snapshot_file(tree, backup) == original, f'{backup} is not the original of {relative}')
            written.update((relative, backup))
            if source is None:
                expect(chunks_well_formed(os.path.join(tree, relative)), f'{relative}: not well formed')
                continue
            expect_output(os.path.join(tree, relative), (target, division),
                          expected_in_place(source, report['from'], target), relative, partial)
        else:
            expect(snapshot_file(tree, relative) == original, f'{relative}: a format 2 source was changed')
            written.add(relative)
            songs = copied_tracks(source)
            expect(len(report['outputs']) == len(songs), f'{relative}: {len(report["outputs"])} song files')
            for output, song in zip(report['outputs'], songs):
                song_path = os.path.relpath(output, 'tree')
                written.add(song_path)
                expect_output(os.path.join(tree, song_path), (target, division), expected_song(song, target),
                              song_path, partial)
    # Nothing but the files reported and those that were not MIDI files; no temporary file anywhere.
    after = snapshot(tree)
    untouched = set(before) - written
    expect(all(after.get(path) == before[path] for path in untouched), 'a file no report names was changed')
    expect(set(after) == set(before) | written, f'unexpected files: {sorted(set(after) - set(before) - written)[:5]}')
    expect(sorted(os.listdir(work)) == ['tree'], f'left in the current folder: {os.listdir(work)}')


def snapshot_file(root, relative):
    with open(os.path.join(root, relative), 'rb') as f:
        return f.read()


def read_header_ok(path):
    """A file the probe takes: "MThd" with a header chunk of at least 6 bytes, at its start or
    after a wrapper such as RIFF's."""
    with open(path, 'rb') as f:
        data = f.read(64 * 1024)
    at = data.find(b'MThd')
    return at >= 0 and len(data) >= at + 14 and int.from_bytes(data[at + 4:at + 8], 'big') >= 6


def main():
    checker = Checker(__doc__)
    checker.have_peer_files = os.path.isdir(checker.options.testdata)
    if not checker.have_peer_files:
        print(f'no peer MIDI files in {checker.options.testdata}: the generated tree only')
    for target in (0, 1, 2):
        checker.check(f'convert --to {target}', check_target, target)
    checker.finish()


if __name__ == '__main__':
    main()
