"""End-to-end checks of chansplt, songsplt and songpack with an independent reader: generated files
and every peer MIDI file go through each tool that applies, and mido reads the outputs back to
compare their absolute-time event lists with the source's."""

import os

import mido

from smf_check import (STOPPED_BY_READER, Checker, chansplt_tracks, chunks_well_formed, copied_tracks, expect,
                       expect_output, expect_refused, header_fields, read_midi, rich_track, save, song_file_tracks)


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
        expect_output(output, (0, division), song_file_tracks(song), f'songsplt song {number}', partial)
    expect(not os.path.exists(os.path.join(work, f'{prefix}{len(songs) + 1}.mid')), 'songsplt: one file too many')


def convert_format_0(checker, work, source_path, partial=False):
    """chansplt and songpack, then songsplt on songpack's output: the round trip 0 to 2 to 0."""
    source = read_midi(source_path)
    convert_chansplt(checker, work, source_path, source, partial)
    packed = convert_songpack(checker, work, source_path, source, partial)
    if not partial:
        convert_songsplt(checker, work, packed, read_midi(packed), False, prefix='back')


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
    checker.check_peer_files(check_peer_file)
    checker.finish()


if __name__ == '__main__':
    main()
