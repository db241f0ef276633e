#!/usr/bin/env python3
"""Times kavren against the floor programs on the synthetic boards and prints the results.

    measure.py --kavren EXE --programs DIR [--boards DIR] [--workloads w1,w2,w3,w4,w5,scale]
               [--quick] [--runs N] [--warmup N] [--seed S] [--results FILE]

Each board is generated once and cached with a pristine copy. Before every run, timed or not,
the board is restored from that copy with rsync and the disks are synced, outside the timing.
kavren and the floors take turns, each round starting with the next program. The first warm-up
run of each is checked against what the board says a run must leave behind. Times are
wall-clock medians with their spread (lowest to highest run); kavren's peak memory is the
largest maximum resident set size of its timed runs (from wait4, through timed_run).
"""

import argparse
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
FULL_SIZES = {"w1": 400_000, "w2": 100_000, "w3": 1_000, "w4": 20_000, "w5": 1_000}
QUICK_SIZES = {"w1": 20_000, "w2": 10_000, "w3": 100, "w4": 2_000, "w5": 100}
FULL_SCALE = [10_000, 100_000, 1_000_000]
QUICK_SCALE = [10_000, 100_000]
TITLES = {"w1": "W1 steady board", "w2": "W2 one big area", "w3": "W3 new archives",
          "w4": "W4 intake", "w5": "W5 built-in reader"}
# W5 against W3's floor: at least 20 times faster.
RATIO_GOALS = {"w1": 1.2, "w2": 1.5, "w3": 1.2, "w4": 1.2, "w5": 0.05}
SCALE_GOAL = 1.3
MEMORY_GOAL_MIB = 64
SHORT_RUN_SECONDS = 0.2  # runs shorter than this are repeated more often
SHORT_RUN_COUNT = 15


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
        os.sync()


def rsync(source, target):
    subprocess.run(["rsync", "-a", "--delete", f"{source}/", f"{target}/"], check=True)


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
             for key, value in meta[expectation].items() if seen[key] != value]
    if wrong:
        log(f"  {who} left a wrong result: " + ", ".join(wrong))
    return not wrong


def floor_command(meta, programs):
    program, *args = meta["floor"]
    if program.endswith(".sh"):
        return ["/bin/sh", os.path.join(BENCH_DIR, "floor", program), *args]
    return [os.path.join(programs, program), *args]


def measure(cached, programs, runs, warmup):
    """Medians of kavren and the floor, kavren's peak memory and whether both were right."""
    meta, board = cached.meta, cached.board
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", **meta["env"]}
    commands = {"kavren": [os.path.join(board, "kavren")], "floor": floor_command(meta, programs)}
    expectations = {"kavren": "expect", "floor": "expect_floor", "lookups": "expect"}
    if meta["floor"][0] == "rewrite_lists":
        commands["lookups"] = [os.path.join(programs, "check_lists"), *meta["floor"][1:]]
    times = {name: [] for name in commands}
    peak_kib, right = 0, True
    round_number, rounds = 0, warmup + runs
    names = list(commands)
    while round_number < rounds:
        # Each round starts with the next program, so that none always runs after the same one.
        shift = round_number % len(names)
        for name in names[shift:] + names[:shift]:
            command = commands[name]
            cached.restore()
            seconds, rss_kib = run_once(programs, command, env, board)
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
    return {
        "kavren": statistics.median(times["kavren"]),
        "floor": statistics.median(times["floor"]),
        "lookups": statistics.median(times["lookups"]) if "lookups" in times else None,
        "spreads": {name: (min(values), max(values)) for name, values in times.items()},
        "peak_mib": peak_kib / 1024,
        "runs": rounds - warmup,
        "right": right,
    }


def attempt(cached, programs, runs, warmup):
    try:
        return measure(cached, programs, runs, warmup)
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


def workload_rows(results):
    rows = table_head("workload", "files>", "runs>", "kavren median>", "spread>", "floor median>",
                      "spread>", "ratio>", "goal", "kavren peak memory>")
    for name, files, result in results:
        label = labelled(TITLES[name], result)
        if label is None:
            rows.append(f"| {TITLES[name]} | {files:,} | failed: {result['failed']} |")
            continue
        ratio = result["kavren"] / result["floor"]
        goal = f"<= {RATIO_GOALS[name]}: {verdict(ratio, RATIO_GOALS[name])}"
        if name == "w2":
            goal += f"; memory <= {MEMORY_GOAL_MIB} MiB: "
            goal += verdict(result["peak_mib"], MEMORY_GOAL_MIB)
        rows.append(f"| {label} | {files:,} | {result['runs']} | "
                    f"{result['kavren']:.3f} s | {spread(result, 'kavren')} | "
                    f"{result['floor']:.3f} s | {spread(result, 'floor')} | {ratio:.2f} | {goal} | "
                    f"{result['peak_mib']:.1f} MiB |")
    return rows


def lookup_rows(results):
    """kavren against the floor + lookups program, where the workload has one."""
    rows = table_head("workload", "floor + lookups median>", "spread>", "to floor>",
                      "kavren median>", "kavren to floor + lookups>")
    for name, _, result in results:
        if result.get("lookups"):
            rows.append(f"| {TITLES[name]} | {result['lookups']:.3f} s | "
                        f"{spread(result, 'lookups')} | {result['lookups'] / result['floor']:.2f} | "
                        f"{result['kavren']:.3f} s | {result['kavren'] / result['lookups']:.2f} |")
    return rows if len(rows) > 2 else []


def scale_rows(results):
    rows = table_head("W1 files>", "areas>", "runs>", "kavren median>", "spread>", "per file>",
                      "floor median>", "spread>", "per file>", "ratio>", "kavren peak memory>")
    for files, areas, result in results:
        label = labelled(f"{files:,}", result)
        if label is None:
            rows.append(f"| {files:,} | {areas} | failed: {result['failed']} |")
            continue
        rows.append(f"| {label} | {areas} | {result['runs']} | {result['kavren']:.3f} s | "
                    f"{spread(result, 'kavren')} | {result['kavren'] / files * 1e6:.2f} µs | "
                    f"{result['floor']:.3f} s | {spread(result, 'floor')} | "
                    f"{result['floor'] / files * 1e6:.2f} µs | "
                    f"{result['kavren'] / result['floor']:.2f} | {result['peak_mib']:.1f} MiB |")
    (small, _, first), (large, _, last) = results[0], results[-1]
    if "failed" in first or "failed" in last:
        return rows
    rows.append("")
    steps = zip(results, results[1:]) if len(results) > 2 else []
    for (fewer, _, before), (more, _, after) in steps:
        if "failed" not in before and "failed" not in after:
            growth = (after["kavren"] / more) / (before["kavren"] / fewer)
            rows.append(f"Time per file at {more:,} files / at {fewer:,} files: {growth:.2f}")
    growth = (last["kavren"] / large) / (first["kavren"] / small)
    rows.append(f"Time per file at {large:,} files / at {small:,} files: {growth:.2f} "
                f"(goal <= {SCALE_GOAL}: {verdict(growth, SCALE_GOAL)})")
    if large >= 1_000_000:
        memory = last["peak_mib"]
        rows.append(f"Peak memory at {large:,} files: {memory:.1f} MiB "
                    f"(goal <= {MEMORY_GOAL_MIB} MiB: {verdict(memory, MEMORY_GOAL_MIB)})")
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
    parser.add_argument("--workloads", default="w1,w2,w3,w4,w5,scale")
    parser.add_argument("--quick", action="store_true", help="smaller boards, fewer runs")
    parser.add_argument("--runs", type=int, help="timed runs per program (default 7, quick 3)")
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--seed", type=int, default=1)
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

    workloads, scaling = [], []
    for name in [name for name in sizes if name in chosen]:
        log(f"{TITLES[name]}:")
        cached = CachedBoard(boards, name, sizes[name], args.seed, kavren)
        result = attempt(cached, programs, runs, args.warmup)
        workloads.append((name, cached.meta["files"], result))
    if "scale" in chosen:
        for files in QUICK_SCALE if args.quick else FULL_SCALE:
            log(f"Scaling, W1 at {files} files:")
            cached = CachedBoard(boards, "w1", files, args.seed, kavren)
            scaling.append((cached.meta["files"], cached.meta["areas"],
                            attempt(cached, programs, runs, args.warmup)))

    lines = [setting_line(kavren, boards), ""]
    if workloads:
        lines += workload_rows(workloads) + [""]
        lookups = lookup_rows(workloads)
        lines += lookups + [""] if lookups else []
    if scaling:
        lines += scale_rows(scaling) + [""]
    if args.quick:
        lines.append("(quick mode: smaller boards than the goals are stated for)")
    text = "\n".join(lines).rstrip() + "\n"
    print(text, end="")
    if args.results:
        with open(args.results, "w") as out:
            out.write(text)
    right = all(result["right"] for _, _, result in workloads + scaling)
    return 0 if right else 1


if __name__ == "__main__":
    sys.exit(main())
