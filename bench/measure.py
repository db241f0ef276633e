#!/usr/bin/env python3
"""Times kavren against the floor programs on the synthetic boards and prints the results.

    measure.py --kavren EXE --programs DIR [--boards DIR]
               [--workloads w1,w2,w2r,w3,w4,w5,scale] [--quick] [--runs N] [--warmup N]
               [--seed S] [--busy-disk] [--busy-runs N] [--results FILE]

Each board is generated once and cached with a pristine copy. Before every run, timed or not,
the board is restored from that copy with rsync and the disks are synced, outside the timing.
kavren and the floors take turns, each round starting with the next program. The first warm-up
run of each is checked against what the board says a run must leave behind. Times are
wall-clock medians with their spread (lowest to highest run); kavren's peak memory is the
largest maximum resident set size of its timed runs (from wait4, through timed_run).

With --busy-disk every program of every workload (not the scaling series) also runs once more
(--busy-runs times, taking turns: the median shown, and the spread) with about 1 GB of another
program's data waiting to be written to the boards' file system: written just before the run,
not synced, removed after it.
"""

import argparse
import contextlib
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import generate  # noqa: E402

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
FULL_SIZES = {"w1": 400_000, "w2": 100_000, "w2r": 100_000, "w3": 1_000, "w4": 20_000,
              "w5": 1_000}
QUICK_SIZES = {"w1": 20_000, "w2": 10_000, "w2r": 10_000, "w3": 100, "w4": 2_000, "w5": 100}
FULL_SCALE = [10_000, 100_000, 1_000_000]
QUICK_SCALE = [10_000, 100_000]
TITLES = {"w1": "W1 steady board", "w2": "W2 one big area, nothing lost",
          "w2r": "W2r one big area, one entry lost", "w3": "W3 new archives", "w4": "W4 intake",
          "w5": "W5 built-in reader"}
RATIO_GOALS = {"w1": 1.2, "w2": 1.5, "w2r": 1.5, "w3": 1.2, "w4": 1.2, "w5": 1.5}
SCALE_GOAL = 1.0
# Peak memory: at most this many bytes per file of the board's largest area, plus a base.
MEMORY_BYTES_PER_FILE = 64
MEMORY_BASE_MIB = 8
SHORT_RUN_SECONDS = 0.2  # runs shorter than this are repeated more often
SHORT_RUN_COUNT = 15
BUSY_DISK_MIB = 1024


def log(text):
    print(text, file=sys.stderr, flush=True)


def read_json(path):
    """The file's JSON value; None when there is no such file."""
    try:
        with open(path) as source:
            return json.load(source)
    except FileNotFoundError:
        return None


def generator_version():
    with open(os.path.join(BENCH_DIR, "generate.py"), "rb") as source:
        return hashlib.sha256(source.read()).hexdigest()


class CachedBoard:
    """A generated board (`board/`) and its pristine copy (`pristine/`) under one directory."""

    def __init__(self, boards, workload, files, seed, kavren):
        self.home = os.path.join(boards, f"{workload}-{files}-s{seed}")
        self.board = os.path.join(self.home, "board")
        self.pristine = os.path.join(self.home, "pristine")
        stamp_path = os.path.join(self.home, "ready.json")
        stamp = {"generator": generator_version()}
        if read_json(stamp_path) != stamp:
            log(f"generating {workload} with {files} files in {self.board}")
            shutil.rmtree(self.home, ignore_errors=True)
            generate.generate(workload, self.board, files, seed, kavren)
            rsync(self.board, self.pristine)
            with open(stamp_path, "w") as out:
                json.dump(stamp, out)
        self.meta = read_json(os.path.join(self.pristine, "board.json"))
        self.point_link(kavren)

    def point_link(self, kavren):
        link = os.path.join(self.pristine, "kavren")
        if os.readlink(link) != kavren:
            os.remove(link)
            os.symlink(kavren, link)
            os.utime(link, ns=(generate.FIXED_TIME_NS,) * 2, follow_symlinks=False)

    def restore(self):
        rsync(self.pristine, self.board)
        # Nothing is left waiting to be written, neither the restore's copy nor an earlier run's
        # data: a flush in the run then writes only what the run wrote, and runs are comparable.
        os.sync()


def rsync(source, target):
    subprocess.run(["rsync", "-a", "--delete", f"{source}/", f"{target}/"], check=True)


@contextlib.contextmanager
def other_programs_data(directory, busy):
    """With `busy`, about 1 GB written to a file in the directory and not synced, as another
    program leaves it for the kernel to write back; the file is removed afterwards."""
    if not busy:
        yield
        return
    path = os.path.join(directory, "busy-disk.data")
    block = os.urandom(1 << 20)  # not zeros, which a compressing file system would not store
    remove_file(path)
    try:
        # A new file, not one truncated: ext4 starts writing a truncated file back as it closes.
        out = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        for _ in range(BUSY_DISK_MIB):
            os.write(out, block)
        os.close(out)
        yield
    finally:
        remove_file(path)


def remove_file(path):
    if os.path.exists(path):
        os.remove(path)


def board_env(meta):
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", **meta["env"]}


def run_on_board(cached, programs, command, busy=False):
    """One run on the freshly restored board (with `busy`, beside another program's data):
    (seconds, peak resident set in KiB)."""
    cached.restore()
    with other_programs_data(cached.home, busy):
        return run_once(programs, command, board_env(cached.meta), cached.board)


def run_once(programs, command, env, cwd):
    """Runs the command to its end through timed_run: (seconds, peak resident set in KiB)."""
    with tempfile.NamedTemporaryFile("r") as result, tempfile.TemporaryFile() as err:
        with open(os.devnull, "wb") as out:
            status = subprocess.run([os.path.join(programs, "timed_run"), result.name, *command],
                                    env=env, cwd=cwd, stdout=out, stderr=err).returncode
        seconds, peak_kib, code = result.read().split() if status == 0 else ("0", "0", "-")
        if code != "0":
            err.seek(0)
            message = err.read().decode(errors="replace").strip()
            raise RuntimeError(f"{command[0]} ended with status {code}" +
                               (f": {message}" if message else ""))
    return float(seconds), int(peak_kib)


def observe(meta):
    """What a run left behind, in the terms of the board's expectations."""
    seen = {"entries": 0, "continuations": 0, "default_descriptions": 0, "temporaries": 0}
    with open(meta["area_list"], "rb") as areas:
        directories = [line.strip().decode() for line in areas if line.strip()]
    for directory in directories:
        seen["temporaries"] += os.path.exists(os.path.join(directory, "$KAVREN$.TMP"))
        with open(os.path.join(directory, "FILES.BBS"), "rb") as listing:
            for line in listing.read().split(b"\r\n"):
                if not line:
                    continue
                seen["continuations" if line[0] == 32 else "entries"] += 1
                seen["default_descriptions"] += b"No description found" in line
    if "tic_dir" in meta:
        seen["tic_left"] = len(os.listdir(meta["tic_dir"]))
        seen["dsc_left"] = sum(len(files) for _, _, files in os.walk(meta["dsc_dir"]))
    return seen


def check(meta, expectation, who):
    seen = observe(meta)
    wrong = [f"{key} {seen[key]} (expected {value})"
             for key, value in expectation.items() if seen[key] != value]
    if wrong:
        log(f"  {who} left a wrong result: " + ", ".join(wrong))
    return not wrong


def floor_command(floor, programs):
    program, *args = floor["command"]
    if program.endswith(".sh"):
        return ["/bin/sh", os.path.join(BENCH_DIR, "floor", program), *args]
    return [os.path.join(programs, program), *args]


def in_turn(names, round_number):
    """The names in the round's order: each round starts with the next one, so that none
    always runs after the same one."""
    shift = round_number % len(names)
    return names[shift:] + names[:shift]


def measure(cached, programs, runs, warmup, busy_runs):
    """Medians of kavren and the floors, and of their runs beside another program's data,
    kavren's peak memory and whether all were right."""
    meta, board = cached.meta, cached.board
    commands = {"kavren": [os.path.join(board, "kavren")]}
    expectations = {"kavren": meta["expect"]}
    for floor in meta["floors"]:
        commands[floor["label"]] = floor_command(floor, programs)
        expectations[floor["label"]] = floor["expect"]
    times = {name: [] for name in commands}
    peak_kib, right = 0, True
    round_number, rounds = 0, warmup + runs
    names = list(commands)
    while round_number < rounds:
        for name in in_turn(names, round_number):
            seconds, rss_kib = run_on_board(cached, programs, commands[name])
            if round_number == 0:
                right &= check(meta, expectations[name], name)
                if name == "kavren" and seconds < SHORT_RUN_SECONDS:
                    rounds = warmup + max(runs, SHORT_RUN_COUNT)
            if round_number >= warmup:
                times[name].append(seconds)
                if name == "kavren":
                    peak_kib = max(peak_kib, rss_kib)
        round_number += 1
        log(f"  round {round_number}/{rounds}: kavren {seconds_text(times['kavren'])}, "
            f"floor {seconds_text(times['floor'])}")
    busy = {name: [] for name in names}
    for round_number in range(busy_runs):
        for name in in_turn(names, round_number):
            busy[name].append(run_on_board(cached, programs, commands[name], busy=True)[0])
        log(f"  beside {BUSY_DISK_MIB} MiB of other data, round {round_number + 1}/{busy_runs}: "
            + ", ".join(f"{name} {values[-1]:.3f} s" for name, values in busy.items()))
    return {
        "medians": {name: statistics.median(values) for name, values in times.items()},
        "spreads": {name: (min(values), max(values)) for name, values in times.items()},
        "busy": busy,
        "peak_mib": peak_kib / 1024,
        "runs": rounds - warmup,
        "right": right,
    }


def attempt(cached, programs, runs, warmup, busy_runs=0):
    try:
        return measure(cached, programs, runs, warmup, busy_runs)
    except RuntimeError as failure:
        log(f"  {failure}")
        return {"failed": str(failure).splitlines()[0], "right": False}


def seconds_text(values):
    return f"{values[-1]:.3f} s" if values else "warm-up"


def spread(result, name):
    low, high = result["spreads"][name]
    return f"{low:.3f} to {high:.3f}"


def verdict(value, goal):
    return "met" if value <= goal else "MISSED"


def table_head(*columns):
    """A Markdown table's first two rows; a column whose title ends with ">" is right-aligned."""
    titles = [title.rstrip(">") for title in columns]
    rules = ["---:" if title.endswith(">") else "---" for title in columns]
    return ["| " + " | ".join(titles) + " |", "|" + "|".join(rules) + "|"]


def labelled(label, result):
    """The row's label, marked when a run was wrong; None when the case could not be run."""
    if "failed" in result:
        return None
    return label + ("" if result["right"] else " (WRONG RESULT)")


def table_row(*cells):
    return "| " + " | ".join(cells) + " |"


def busy_text(values):
    """Busy-disk runs: their median, and their spread where there are more."""
    spread_text = f" ({min(values):.3f} to {max(values):.3f})" if len(values) > 1 else ""
    return f"{statistics.median(values):.3f} s{spread_text}"


def busy_cells(result, name):
    """The busy-disk runs of kavren and of the named floor, and the ratio of their medians."""
    kavren, floor = result["busy"]["kavren"], result["busy"][name]
    ratio = statistics.median(kavren) / statistics.median(floor)
    return [busy_text(kavren), busy_text(floor), f"{ratio:.2f}"]


def largest_area(name, meta):
    """The files of the board's largest area; W4's `files` are its announcements, and its areas
    hold the files they announce."""
    files = meta["expect"]["entries"] if name == "w4" else meta["files"]
    return -(-files // meta["areas"])


def memory_goal(largest):
    """The peak memory goal in MiB for a board whose largest area holds `largest` files."""
    return MEMORY_BASE_MIB + MEMORY_BYTES_PER_FILE * largest / 2**20


def memory_verdict(peak_mib, largest):
    goal = memory_goal(largest)
    return f"memory <= {goal:.1f} MiB: {verdict(peak_mib, goal)}"


def workload_rows(results, busy_disk):
    busy_columns = ["kavren, busy disk>", "floor, busy disk>", "ratio, busy disk>"]
    rows = table_head("workload", "files>", "runs>", "kavren median>", "spread>", "floor median>",
                      "spread>", "ratio>", *(busy_columns if busy_disk else []), "goal",
                      "kavren peak memory>")
    for name, files, largest, result in results:
        label = labelled(TITLES[name], result)
        if label is None:
            rows.append(f"| {TITLES[name]} | {files:,} | failed: {result['failed']} |")
            continue
        kavren, floor = result["medians"]["kavren"], result["medians"]["floor"]
        ratio = kavren / floor
        goal = f"<= {RATIO_GOALS[name]}: {verdict(ratio, RATIO_GOALS[name])}; "
        goal += memory_verdict(result["peak_mib"], largest)
        busy = busy_cells(result, "floor") if busy_disk else []
        rows.append(table_row(label, f"{files:,}", str(result["runs"]), f"{kavren:.3f} s",
                              spread(result, "kavren"), f"{floor:.3f} s", spread(result, "floor"),
                              f"{ratio:.2f}", *busy, goal, f"{result['peak_mib']:.1f} MiB"))
    return rows


def other_floor_rows(results, busy_disk):
    """kavren against the workloads' further programs: floor + lookups, W3's spawn loop."""
    busy_columns = ["kavren, busy disk>", "its busy disk>", "kavren to it, busy disk>"]
    rows = table_head("workload", "program", "median>", "spread>", "to floor>", "kavren median>",
                      "kavren to it>", *(busy_columns if busy_disk else []))
    for name, _, _, result in results:
        if "failed" in result:
            continue
        medians = result["medians"]
        for program in [program for program in medians if program not in ("kavren", "floor")]:
            busy = busy_cells(result, program) if busy_disk else []
            rows.append(table_row(TITLES[name], program, f"{medians[program]:.3f} s",
                                  spread(result, program),
                                  f"{medians[program] / medians['floor']:.2f}",
                                  f"{medians['kavren']:.3f} s",
                                  f"{medians['kavren'] / medians[program]:.2f}", *busy))
    return rows if len(rows) > 2 else []


def scale_rows(results):
    rows = table_head("W1 files>", "areas>", "runs>", "kavren median>", "spread>", "per file>",
                      "floor median>", "spread>", "per file>", "ratio>", "kavren peak memory>")
    for files, areas, result in results:
        label = labelled(f"{files:,}", result)
        if label is None:
            rows.append(f"| {files:,} | {areas} | failed: {result['failed']} |")
            continue
        kavren, floor = result["medians"]["kavren"], result["medians"]["floor"]
        rows.append(f"| {label} | {areas} | {result['runs']} | {kavren:.3f} s | "
                    f"{spread(result, 'kavren')} | {kavren / files * 1e6:.2f} µs | "
                    f"{floor:.3f} s | {spread(result, 'floor')} | "
                    f"{floor / files * 1e6:.2f} µs | "
                    f"{kavren / floor:.2f} | {result['peak_mib']:.1f} MiB |")
    (small, _, first), (large, _, last) = results[0], results[-1]
    if "failed" in first or "failed" in last:
        return rows
    rows.append("")
    steps = zip(results, results[1:]) if len(results) > 2 else []
    for (fewer, _, before), (more, _, after) in steps:
        if "failed" not in before and "failed" not in after:
            growth = (after["medians"]["kavren"] / more) / (before["medians"]["kavren"] / fewer)
            rows.append(f"Time per file at {more:,} files / at {fewer:,} files: {growth:.2f}")
    growth = (last["medians"]["kavren"] / large) / (first["medians"]["kavren"] / small)
    rows.append(f"Time per file at {large:,} files / at {small:,} files: {growth:.2f} "
                f"(goal <= {SCALE_GOAL}: {verdict(growth, SCALE_GOAL)})")
    if large >= 1_000_000:
        memory = last["peak_mib"]
        rows.append(f"Peak memory at {large:,} files: {memory:.1f} MiB "
                    f"({memory_verdict(memory, large // results[-1][1])})")
    return rows


def setting_line(kavren, boards):
    """Which kavren ran where: commit, processor, file system."""
    commit = subprocess.run(["git", "-C", BENCH_DIR, "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip() or "unknown"
    with open("/proc/cpuinfo") as cpuinfo:
        models = [line.split(":", 1)[1].strip() for line in cpuinfo
                  if line.startswith("model name")]
    file_system = subprocess.run(["df", "--output=fstype", boards], capture_output=True,
                                 text=True).stdout.split()[-1:]
    return (f"kavren {kavren} (tree at commit {commit}); {models[0] if models else 'unknown'}, "
            f"{os.cpu_count()} CPUs; boards on {''.join(file_system) or 'unknown'} in {boards}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kavren", required=True, help="the kavren executable (release build)")
    parser.add_argument("--programs", required=True,
                        help="directory of the built floor programs and timed_run")
    parser.add_argument("--boards", default=os.path.join(BENCH_DIR, "..", "build/bench/boards"))
    parser.add_argument("--workloads", default="w1,w2,w2r,w3,w4,w5,scale")
    parser.add_argument("--quick", action="store_true", help="smaller boards, fewer runs")
    parser.add_argument("--runs", type=int, help="timed runs per program (default 7, quick 3)")
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--busy-disk", action="store_true",
                        help=f"also runs of each beside {BUSY_DISK_MIB} MiB of unsynced data")
    parser.add_argument("--busy-runs", type=int, default=1,
                        help="busy-disk runs per program (default 1)")
    parser.add_argument("--results", help="also write the tables (Markdown) to this file")
    args = parser.parse_args()
    kavren, boards = os.path.abspath(args.kavren), os.path.abspath(args.boards)
    programs = os.path.abspath(args.programs)
    runs = args.runs or (3 if args.quick else 7)
    sizes = QUICK_SIZES if args.quick else FULL_SIZES
    chosen = args.workloads.split(",")
    unknown = set(chosen) - set(sizes) - {"scale"}
    if unknown:
        parser.error(f"unknown workloads: {', '.join(sorted(unknown))}")

    busy_runs = args.busy_runs if args.busy_disk else 0
    workloads, scaling = [], []
    for name in [name for name in sizes if name in chosen]:
        log(f"{TITLES[name]}:")
        cached = CachedBoard(boards, name, sizes[name], args.seed, kavren)
        result = attempt(cached, programs, runs, args.warmup, busy_runs)
        workloads.append((name, cached.meta["files"], largest_area(name, cached.meta), result))
    if "scale" in chosen:
        for files in QUICK_SCALE if args.quick else FULL_SCALE:
            log(f"Scaling, W1 at {files} files:")
            cached = CachedBoard(boards, "w1", files, args.seed, kavren)
            scaling.append((cached.meta["files"], cached.meta["areas"],
                            attempt(cached, programs, runs, args.warmup)))

    lines = [setting_line(kavren, boards), ""]
    if workloads:
        lines += workload_rows(workloads, busy_runs > 0) + [""]
        others = other_floor_rows(workloads, busy_runs > 0)
        lines += others + [""] if others else []
    if scaling:
        lines += scale_rows(scaling) + [""]
    if args.quick:
        lines.append("(quick mode: smaller boards than the goals are stated for)")
    text = "\n".join(lines).rstrip() + "\n"
    print(text, end="")
    if args.results:
        with open(args.results, "w") as out:
            out.write(text)
    right = all(result[-1]["right"] for result in workloads + scaling)
    return 0 if right else 1


if __name__ == "__main__":
    sys.exit(main())
