"""Round trips through two or three converters, read back with mido: 0 to 1 to 0 keeps every
channel's events at their times; 1 to 0 to 2, and back to 0, keeps every event of every track."""

import os

import mido

from smf_check import (STOPPED_BY_READER, Checker, chansplt_tracks, copied_tracks, expect, expect_output,
                       header_fields, merged_tracks, read_midi, rich_track, save, song_file_tracks)


def run_ok(checker, work, tool, args):
    run = checker.run(tool, args, work)
    expect(run.status == 0, f'{tool} status {run.status}: {run.out}{run.err}')


def zero_to_one_to_zero(checker, work, source_path):
    source = read_midi(source_path)
    division = header_fields(source_path)[2]
    split, merged = os.path.join(work, 'split.mid'), os.path.join(work, 'merged.mid')
    run_ok(checker, work, 'chansplt', [source_path, split])
    run_ok(checker, work, 'trakmerg', ['-q', split, merged])
    expect_output(merged, (0, division), merged_tracks(chansplt_tracks(source)), '0 to 1 to 0')


def one_to_zero_to_two_to_zero(checker, work, source_path):
    source = read_midi(source_path)
    division = header_fields(source_path)[2]
    expected = merged_tracks(copied_tracks(source))
    merged, packed = os.path.join(work, 'merged.mid'), os.path.join(work, 'packed.mid')
    run_ok(checker, work, 'trakmerg', ['-q', source_path, merged])
    expect_output(merged, (0, division), expected, '1 to 0')
    run_ok(checker, work, 'songpack', [merged, packed])
    expect_output(packed, (2, division), expected, '1 to 0 to 2')
    run_ok(checker, work, 'songsplt', ['-q', '-prefix', os.path.join(work, 'song'), packed])
    expect_output(os.path.join(work, 'song1.mid'), (0, division), song_file_tracks(expected[0]), '1 to 0 to 2 to 0')


def check_peer_file(checker, work, path):
    fields = header_fields(path)
    if read_midi(path) is None or fields is None or os.path.basename(path) in STOPPED_BY_READER:
        return  # damaged files are the single conversions' business
    if fields[0] == 0:
        zero_to_one_to_zero(checker, work, path)
    elif fields[0] == 1:
        one_to_zero_to_two_to_zero(checker, work, path)


def check_rich_format_0(checker, work):
    zero_to_one_to_zero(checker, work, save(os.path.join(work, 'rich.mid'), 0, [rich_track()], division=480))


def check_format_1_with_shared_channels(checker, work):
    # Ties across tracks, a channel in two tracks, a track that ends after all others.
    second = mido.MidiTrack([mido.Message('note_on', channel=0, note=64, velocity=70),
                             mido.Message('control_change', channel=0, control=7, value=50, time=100),
                             mido.Message('note_off', channel=0, note=64, velocity=0, time=100),
                             mido.MetaMessage('end_of_track', time=200000)])
    third = mido.MidiTrack([mido.MetaMessage('marker', text='m', time=100),
                            mido.Message('note_on', channel=5, note=30, velocity=1)])
    path = save(os.path.join(work, 'parts.mid'), 1, [rich_track(), second, third], division=192)
    one_to_zero_to_two_to_zero(checker, work, path)


def main():
    checker = Checker(__doc__)
    checker.check('rich format 0', check_rich_format_0)
    checker.check('format 1 with shared channels', check_format_1_with_shared_channels)
    checker.check_peer_files(check_peer_file)
    checker.finish()


if __name__ == '__main__':
    main()
