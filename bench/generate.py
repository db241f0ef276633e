#!/usr/bin/env python3
"""Writes a synthetic board for one of kavren's benchmark workloads.

    generate.py <workload> <dir> [--files N] [--seed S] [--kavren EXE]

The same workload, size and seed always give the same board. The board holds its areas, their
lists and files, the companion files beside a link `kavren` to the executable, a working
directory for TEMP, and board.json: what a kavren run must leave behind, and the floor programs
(the floor first), each with its command line and what it must leave behind. Every file and
directory carries one fixed time stamp, so a copy restored with rsync shows any change a run
made.
"""

import argparse
import io
import json
import os
import random
import zipfile

FIXED_TIME_NS = 946684800 * 10**9  # 2000-01-01 00:00 UTC
NAME_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
EXTENSIONS = ["ZIP", "ZIP", "ZIP", "ARJ", "LZH", "RAR", "TXT", "EXE"]
# No word that the TIC or DSC readers take for a keyword (file, desc, out, subj).
WORDS = (
    "fast small utility program editor viewer game archive tool disk backup offline mail "
    "reader tosser nodelist compiler packer terminal driver update patch version release "
    "shareware freeware docs manual source library graphics sound music text database "
    "network modem door menu script support fix new improved complete full set of for the "
    "with and by from to color screen saver font clock calendar virus scanner install"
).split()
COUNTER = "[00]"
CONTINUATION_INDENT = " " * 36  # as kavren writes further description lines
ARCHIVER = "unzip -qq -o -C -j"
FILES_PER_AREA = 2000  # W1 and its scaling boards grow by areas of this size


class Board:
    def __init__(self, root, seed, executable):
        self.root = os.path.abspath(root)
        self.rng = random.Random(seed)
        self.executable = executable
        self.names = set()
        self.descriptions = [self._make_description() for _ in range(4096)]

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def _make_description(self):
        words, length = [], self.rng.randint(24, 48)
        while sum(len(w) + 1 for w in words) < length:
            words.append(self.rng.choice(WORDS))
        text = " ".join(words)
        return text[0].upper() + text[1:]

    def description(self):
        return self.rng.choice(self.descriptions)

    def unique_name(self, extension=None):
        """An upper-case 8.3 name that no other file of the board has."""
        while True:
            stem = "".join(self.rng.choices(NAME_CHARACTERS, k=8))
            name = f"{stem}.{extension or self.rng.choice(EXTENSIONS)}"
            if name not in self.names:
                self.names.add(name)
                return name

    def entry(self, name, lines):
        first = f"{name:<12} {COUNTER} {lines[0]}\r\n"
        return first + "".join(f"{CONTINUATION_INDENT}{line}\r\n" for line in lines[1:])

    def make_dir(self, *parts):
        path = self.path(*parts)
        os.makedirs(path, exist_ok=True)
        return path

    def write(self, path, text):
        with open(path, "wb") as handle:
            handle.write(text.encode("latin-1") if isinstance(text, str) else text)

    def write_companions(self, settings, areas, archivers):
        crlf = "".join(f"{line}\r\n" for line in settings)
        self.write(self.path("kavren.CFG"), crlf)
        self.write(self.path("kavren.LST"), "".join(f"{area}\r\n" for area in areas))
        self.write(self.path("kavren.ARC"), "".join(f"{line}\r\n" for line in archivers))
        self.make_dir("work")
        link = self.path("kavren")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(self.executable, link)

    def fix_times(self):
        for directory, _, files in os.walk(self.root, topdown=False):
            for name in files:
                os.utime(os.path.join(directory, name), ns=(FIXED_TIME_NS,) * 2,
                         follow_symlinks=False)
            os.utime(directory, ns=(FIXED_TIME_NS,) * 2)

    def finish(self, meta):
        meta["area_list"] = self.path("kavren.LST")
        meta["env"] = {"TEMP": self.path("work"), "COMSPEC": "/bin/sh"}
        self.write(self.path("board.json"), json.dumps(meta, indent=1) + "\n")
        self.fix_times()


def touch(path):
    os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644))


def steady_area(board, directory, files, missing, disk_case):
    """An area whose list names every file (two description lines each) and `missing` more."""
    entries = []
    for _ in range(files):
        name = board.unique_name()
        touch(os.path.join(directory, disk_case(name)))
        entries.append(board.entry(name, [board.description(), board.description()]))
    for _ in range(missing):
        entries.append(board.entry(board.unique_name(), [board.description(), board.description()]))
    board.rng.shuffle(entries)
    board.write(os.path.join(directory, "FILES.BBS"), "".join(entries))


def list_rewrite_settings():
    return ["KILLMISSED YES", "LOGSKIPPED NO", "LOGMISSED NO"]


def floor(label, command, expect):
    return {"label": label, "command": command, "expect": expect}


def list_floors(board, expect, floor_expect, read_only=False):
    """The list pass's floor, which copies every list (with `read_only` writes none), and the
    floor + lookups program, which leaves what kavren leaves."""
    area_list = board.path("kavren.LST")
    mode = ["--read-only"] if read_only else []
    return [floor("floor", ["rewrite_lists", *mode, area_list], floor_expect),
            floor("floor + lookups", ["check_lists", area_list], expect)]


def generate_w1(board, files):
    areas = max(1, files // FILES_PER_AREA)
    per_area = files // areas
    missing = per_area // 100  # 1% of the entries name a file that is gone
    paths = []
    for number in range(areas):
        paths.append(board.make_dir("areas", f"a{number:04d}"))
        steady_area(board, paths[-1], per_area, missing, str)
    board.write_companions(list_rewrite_settings(), paths, [f"ZIP {ARCHIVER}"])
    listed = areas * (per_area + missing)
    expect = {"entries": areas * per_area, "continuations": areas * per_area, "temporaries": 0}
    return {
        "files": areas * per_area,
        "areas": areas,
        "expect": expect,
        "floors": list_floors(board, expect, {"entries": listed, "continuations": listed}),
    }


def one_big_area(board, files, missing):
    """One area of `files` files and `missing` entries more whose files are gone."""
    area = board.make_dir("areas", "big")
    steady_area(board, area, files, missing, str.lower)
    board.write_companions(list_rewrite_settings(), [area], [f"ZIP {ARCHIVER}"])
    expect = {"entries": files, "continuations": files, "temporaries": 0}
    listed = files + missing
    return {
        "files": files,
        "areas": 1,
        "expect": expect,
        "floors": list_floors(board, expect, {"entries": listed, "continuations": listed},
                              read_only=missing == 0),
    }


def generate_w2(board, files):
    """A list that loses nothing, which kavren only reads."""
    return one_big_area(board, files, 0)


def generate_w2r(board, files):
    """A list that loses one entry, which kavren rewrites."""
    return one_big_area(board, files, 1)


def file_id_diz(board):
    lines = [board.description() for _ in range(board.rng.randint(3, 10))]
    return lines, "".join(f"{line}\r\n" for line in lines).encode("latin-1")


def zip_bytes(board, diz):
    readme = " ".join(board.rng.choice(WORDS) for _ in range(board.rng.randint(150, 600)))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in (("FILE_ID.DIZ", diz), ("README.TXT", readme.encode())):
            archive.writestr(zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0)), data,
                             zipfile.ZIP_DEFLATED)
    return buffer.getvalue()


def new_archives(board, files, archiver):
    """One area with an empty list and `files` new zips, read by the archiver line's command."""
    area = board.make_dir("areas", "new")
    board.write(os.path.join(area, "FILES.BBS"), b"")
    description_lines = 0
    for _ in range(files):
        lines, diz = file_id_diz(board)
        description_lines += len(lines)
        name = board.unique_name("ZIP").lower()
        board.write(os.path.join(area, name), zip_bytes(board, diz))
    board.write_companions(["LOGSKIPPED NO", "LOGMISSED NO"], [area], [f"ZIP {archiver}"])
    return {
        "files": files,
        "areas": 1,
        "expect": {"entries": files, "continuations": description_lines - files,
                   "default_descriptions": 0, "temporaries": 0},
    }


def spawn_loop(board, label):
    """W3's floor: a shell and unzip for each archive."""
    command = ["run_archivers.sh", board.path("areas", "new"), board.path("work"), ARCHIVER]
    return floor(label, command, {"entries": 0})


def generate_w3(board, files):
    meta = new_archives(board, files, ARCHIVER)
    meta["floors"] = [spawn_loop(board, "floor")]
    return meta


def generate_w5(board, files):
    """W3's board read by the built-in reader, against a floor that reads the archives with
    libarchive in-process, and W3's floor beside it: what the built-in reader spares."""
    meta = new_archives(board, files, "<built-in>")
    in_process = floor("floor", ["read_archives", board.path("areas", "new")], meta["expect"])
    meta["floors"] = [in_process, spawn_loop(board, "spawn loop (W3's floor)")]
    return meta


def tic_text(board, name):
    return (
        f"Area NEWUTILS\r\nAreadesc New utilities\r\nOrigin 2:5020/1\r\nFrom 2:5020/1\r\n"
        f"To Sysop, 2:5020/2\r\nFile {name}\r\nReplaces {name}\r\n"
        f"Desc {board.description()}\r\nLDesc {board.description()}\r\n"
        f"LDesc {board.description()}\r\nSize {board.rng.randint(1000, 9999999)}\r\n"
        f"Crc {board.rng.getrandbits(32):08X}\r\nCreated by Tosser 1.0\r\n"
        f"Path 2:5020/1 946684800 Sat Jan 01 00:00:00 2000 UTC\r\nSeenby 2:5020/2\r\n"
        f"Pw SECRET\r\n"
    )


def dsc_text(board, name):
    return (
        f"FROM: Sysop\r\nTO: All\r\nDATE: 01 Jan 2000 00:00:00\r\n"
        f"OUT FILE /srv/ftn/outbound/{name.lower()}\r\nSUBJ {board.description()}\r\n"
        f"FLAGS: none\r\n"
    )


def generate_w4(board, files):
    """`files` TIC and as many DSC files; a tenth of each announce a file in the areas."""
    areas = max(1, files // 20)
    used_per_kind = files // 10
    tic_dir = board.make_dir("inbound")
    dsc_dirs = [board.make_dir("dsc", f"g{g}", f"d{d}") for g in range(10) for d in range(10)]
    area_dirs = [board.make_dir("areas", f"a{number:04d}") for number in range(areas)]
    for area in area_dirs:
        board.write(os.path.join(area, "FILES.BBS"), b"")
    used = []
    for number in range(files):
        tic_name = board.unique_name("TIC").lower()
        tic = os.path.join(tic_dir, tic_name)
        dsc_name = board.unique_name("DSC").lower()
        dsc = os.path.join(dsc_dirs[number % len(dsc_dirs)], dsc_name)
        announced, described = board.unique_name("ZIP"), board.unique_name("ZIP")
        board.write(tic, tic_text(board, announced))
        board.write(dsc, dsc_text(board, described))
        if number < used_per_kind:
            area = area_dirs[number % areas]
            touch(os.path.join(area, announced.lower()))
            touch(os.path.join(area, described.lower()))
            used += [tic, dsc]
    board.write(board.path("used.txt"), "".join(f"{path}\n" for path in used))
    settings = [f"TICDIR {tic_dir}", f"DSCDIR {board.path('dsc')}", "KILLTICS USED",
                "KILLDSC USED", "LOGSKIPPED NO", "LOGMISSED NO"]
    board.write_companions(settings, area_dirs, [])
    left = {"tic_left": files - used_per_kind, "dsc_left": files - used_per_kind}
    intake = ["intake", board.path("kavren.LST"), tic_dir, board.path("dsc"),
              board.path("used.txt")]
    return {
        "files": files,
        "areas": areas,
        "tic_dir": tic_dir,
        "dsc_dir": board.path("dsc"),
        "expect": {"entries": 2 * used_per_kind, "default_descriptions": 0, "temporaries": 0,
                   **left},
        "floors": [floor("floor", intake, {"entries": 2 * used_per_kind, **left})],
    }


WORKLOADS = {
    "w1": (generate_w1, 400_000),
    "w2": (generate_w2, 100_000),
    "w2r": (generate_w2r, 100_000),
    "w3": (generate_w3, 1_000),
    "w4": (generate_w4, 20_000),
    "w5": (generate_w5, 1_000),
}


def generate(workload, root, files=None, seed=1, executable=None):
    """Writes the board into `root` (which must not exist yet) and returns its board.json."""
    make, default_files = WORKLOADS[workload]
    os.makedirs(root)
    repository = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    board = Board(root, seed, executable or os.path.join(repository, "build/bench/kavren"))
    meta = {"workload": workload, "seed": seed, **make(board, files or default_files)}
    board.finish(meta)
    return meta


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("workload", choices=sorted(WORKLOADS))
    parser.add_argument("dir", help="the board's directory (must not exist)")
    parser.add_argument("--files", type=int, help="size (TIC files for W4, files for the others)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--kavren", help="executable the board's kavren link points to")
    args = parser.parse_args()
    executable = os.path.abspath(args.kavren) if args.kavren else None
    meta = generate(args.workload, args.dir, args.files, args.seed, executable)
    print(f"{args.workload}: {meta['files']} files in {meta['areas']} areas -> {args.dir}")


if __name__ == "__main__":
    main()
