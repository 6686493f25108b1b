"""Writes random Standard MIDI Files, most of them damaged somewhere, for comparing two builds: every
kind of event the reader knows, running status, long events past a 1 KB window, huge deltas, wrong
track lengths, garbage after the end of track, truncation and flipped bytes."""

import random
import struct
import sys


def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


RESETS = [bytes([0x7E, 0x7F, 0x09, 0x01, 0xF7]), bytes([0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7]),
          bytes([0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7]),
          bytes([0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7])]


def event(rng, channel, status_state):
    """One event's bytes (without the delta)."""
    kind = rng.random()
    ch = channel if channel is not None else rng.randrange(16)
    def data():
        return rng.randrange(128) if rng.random() > 0.003 else rng.randrange(128, 256)
    if kind < 0.45:
        status = (0x90 if rng.random() < 0.7 else 0x80) | ch
        body = bytes([data(), data() if rng.random() > 0.3 else 0])
    elif kind < 0.65:
        status = 0xB0 | ch
        body = bytes([rng.choice([0, 1, 2, 4, 5, 6, 7, 10, 11, 32, 64, 91, 93, 96, 97, 100, 101, 3, 71, 121, 127]), data()])
    elif kind < 0.70:
        status = 0xB0 | ch  # pitch-bend range, sometimes broken
        seq = bytes([101, 0, 0, 0xB0 | ch, 100, 0, 0, 0xB0 | ch, 6, rng.randrange(25)])
        if rng.random() < 0.3:
            seq = bytearray(seq)
            seq[rng.randrange(len(seq))] = rng.randrange(256)
            seq = bytes(seq)
        status_state[0] = status
        return bytes([status]) + seq
    elif kind < 0.78:
        status = 0xE0 | ch
        body = bytes([data(), data()])
    elif kind < 0.81:
        status = rng.choice([0xC0, 0xD0]) | ch
        body = bytes([data()])
    elif kind < 0.83:
        status = 0xA0 | ch
        body = bytes([data(), data()])
    elif kind < 0.87:
        mtype = rng.choice([1, 2, 3, 4, 5, 6, 7, 8, 15, 0, 0x20, 0x21, 0x51, 0x54, 0x58, 0x59, 0x7F, 0x2F, 0x33])
        length = {0: 2, 0x20: 1, 0x21: 1, 0x51: 3, 0x54: 5, 0x58: 4, 0x59: 2, 0x2F: 0}.get(mtype, rng.randrange(12))
        if rng.random() < 0.1:
            length = rng.choice([0, 1, 6, 1030, 3000])
        payload = bytes(rng.randrange(256) for _ in range(length))
        if mtype == 0x59 and rng.random() < 0.7:
            payload = bytes([rng.randrange(256) if rng.random() < 0.2 else rng.randrange(0, 8), rng.randrange(2)])
        return bytes([0xFF, mtype]) + varlen(length) + payload
    elif kind < 0.91:
        if rng.random() < 0.3:
            body = rng.choice(RESETS)
        else:
            length = rng.choice([1100, 2500] if rng.random() < 0.05 else [1, 3, 8, 20])
            body = bytes(rng.randrange(128) for _ in range(length - 1)) + b'\xF7'
        status = rng.choice([0xF0, 0xF0, 0xF7])
        return bytes([status]) + varlen(len(body)) + body
    elif kind < 0.94:
        status = rng.choice([0xF2, 0xF3, 0xF6, 0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xF1, 0xF4, 0xF5, 0xF9, 0xFD])
        n = {0xF2: 2, 0xF3: 1}.get(status, 0)
        return bytes([status] + [rng.randrange(128) for _ in range(n)])
    else:
        status = (0x90 | ch)
        body = bytes([data(), data()])
    if status == status_state[0] and status < 0xF0 and rng.random() < 0.8:
        return body
    status_state[0] = status
    return bytes([status]) + body


def track(rng, channel, events):
    out = bytearray()
    state = [None]
    for _ in range(events):
        r = rng.random()
        if r < 0.001:
            delta = rng.choice([0x1000000, 0x0FFFFFFF, 5000000])
        elif r < 0.01:
            delta = rng.randrange(1000, 200000)
        else:
            delta = rng.choice([0, 0, rng.randrange(128), rng.randrange(16384)])
        out += varlen(delta) + event(rng, channel, state)
        if out[-1:] and state[0] is not None and state[0] >= 0xF0:
            state[0] = None
    if rng.random() < 0.9:
        out += b'\x00\xFF\x2F\x00'
        if rng.random() < 0.05:
            out += bytes(rng.randrange(256) for _ in range(rng.randrange(1, 10)))
    return bytes(out)


def smf(rng):
    fmt = rng.choice([0, 0, 1, 1, 1, 2, 2])
    tracks = 1 if fmt == 0 and rng.random() < 0.9 else rng.randrange(1, 18)
    division = rng.choice([96, 480, 960, 0, 0xE728])
    size = rng.choice([5, 50, 400, 3000, 3000, 20000])
    out = bytearray(b'MThd' + struct.pack('>IHHH', 6, fmt, tracks, division))
    for number in range(tracks):
        channel = None if fmt == 0 or rng.random() < 0.2 else number % 16
        body = track(rng, channel, rng.randrange(size))
        length = len(body)
        if rng.random() < 0.05:
            length += rng.choice([-3, -1, 1, 7, 100000])
        out += b'MTrk' + struct.pack('>I', max(length, 0)) + body
    if rng.random() < 0.05:
        out = out[:rng.randrange(len(out))]
    if rng.random() < 0.15 and len(out) > 20:
        for _ in range(rng.randrange(1, 4)):
            out[rng.randrange(14, len(out))] = rng.randrange(256)
    return bytes(out)


def main():
    directory, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    for index in range(count):
        with open(f'{directory}/random-{seed}-{index:04d}.mid', 'wb') as out:
            out.write(smf(rng))


if __name__ == '__main__':
    main()
