"""Compares two builds of the project on MIDI files: the callbacks a reader receives (with a callback
dump compiled against each tree's engine) and everything each converter tool does (exit status,
standard output and error, every file written). Exits 1 on the first difference it reports.

usage: compare_builds.py OLD_SRC OLD_BUILD NEW_SRC NEW_BUILD FILE_OR_DIR...
Files larger than DUMP_LIMIT bytes are compared by the tools and the streaming dumps only."""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

DUMP_LIMIT = 2_000_000
# Reader flag sets: none, the converters' generic set, each raw family, skipped events, whole file.
DUMPS = [('all', '0', '0'), ('all', '0', '1'), ('all', '0xd', '0'), ('all', '0x7f0', '0'), ('all', '0x2', '0'),
         ('all', '0x1', '0'), ('all', '0x4', '0'), ('all', '0x8', '0'), ('some', '0', '0'), ('some', '0', '1'),
         ('bare', '0', '0')]
STREAMING = {'some', 'bare'}
TOOLS = [('chansplt', ['in.mid', 'out.mid']), ('trakmerg', ['in.mid', 'out.mid']),
         ('trakmerg', ['-quiet', 'in.mid', 'out.mid']), ('trakmerg', ['-exact', 'in.mid', 'out.mid']),
         ('songsplt', ['in.mid']), ('songsplt', ['-q', '-prefix', 'song', 'in.mid']),
         ('songpack', ['in.mid', 'out.mid'])]


def build_dump(src, work, name):
    here = os.path.dirname(os.path.abspath(__file__))
    engine = os.path.join(src, 'engine')
    binary = os.path.join(work, name)
    sources = [os.path.join(engine, f) for f in sorted(os.listdir(engine)) if f.endswith('.cpp')]
    # The build's own engine first, then this tree for the test reader the dump uses.
    subprocess.run(['g++', '-std=c++17', '-O2', '-I', src, '-I', os.path.join(here, '..', '..'),
                    os.path.join(here, 'callback-dump.cpp')] + sources + ['-o', binary], check=True)
    return binary


def digest(command, cwd=None):
    run = subprocess.run(command, cwd=cwd, capture_output=True)
    return run.returncode, hashlib.sha256(run.stdout).hexdigest(), hashlib.sha256(run.stderr).hexdigest()


def tool_run(build, tool, args, source, work):
    """Everything the run leaves: status, both streams, the bytes of every file in its directory."""
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    shutil.copyfile(source, os.path.join(work, 'in.mid'))
    run = subprocess.run([os.path.join(build, 'tools', tool)] + args, cwd=work, capture_output=True)
    files = {}
    for name in sorted(os.listdir(work)):
        with open(os.path.join(work, name), 'rb') as f:
            files[name] = hashlib.sha256(f.read()).hexdigest()
    return run.returncode, run.stdout, run.stderr, files


def inputs(arguments):
    for argument in arguments:
        if os.path.isdir(argument):
            for name in sorted(os.listdir(argument)):
                if name.endswith('.mid'):
                    yield os.path.join(argument, name)
        else:
            yield argument


def main():
    old_src, old_build, new_src, new_build = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix='compare-builds-')
    try:
        old_dump = build_dump(old_src, work, 'old-dump')
        new_dump = build_dump(new_src, work, 'new-dump')
        compared = 0
        for path in inputs(sys.argv[5:]):
            large = os.path.getsize(path) > DUMP_LIMIT
            for reader, flags, mode in DUMPS:
                if large and reader not in STREAMING:
                    continue
                old = digest([old_dump, reader, flags, mode, path])
                new = digest([new_dump, reader, flags, mode, path])
                if old != new:
                    print(f'DIFFERENT callbacks: {path} {reader} {flags} {mode}')
                    return 1
            for tool, args in TOOLS:
                old = tool_run(old_build, tool, args, path, os.path.join(work, 'old'))
                new = tool_run(new_build, tool, args, path, os.path.join(work, 'new'))
                if old != new:
                    print(f'DIFFERENT {tool} {" ".join(args)} on {path}')
                    print(f'  old: status {old[0]}, files {old[3]}\n  new: status {new[0]}, files {new[3]}')
                    if old[1] != new[1] or old[2] != new[2]:
                        print(f'  old out/err: {old[1][-300:]!r} {old[2][-300:]!r}')
                        print(f'  new out/err: {new[1][-300:]!r} {new[2][-300:]!r}')
                    return 1
            compared += 1
        print(f'{compared} files: the same callbacks and tool results in both builds')
        return 0
    finally:
        shutil.rmtree(work)


if __name__ == '__main__':
    sys.exit(main())
