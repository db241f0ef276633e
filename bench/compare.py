#!/usr/bin/env python3
"""Times two or more kavren executables and the floor on the same boards, taking turns.

    compare.py --programs DIR [--boards DIR] [--workloads w1,w2,w4] [--quick] [--runs N]
               LABEL=EXE LABEL=EXE...

For comparing two builds (before and after a change) where the machine's drift between two
invocations of measure.py would be larger than the change. Every round runs the floor and each
executable once, in an order that turns round by round; the board is restored and synced before
every run. Prints each program's median wall-clock time, its spread (lowest to highest) and the
median's ratio to the floor's.
"""

import argparse
import os
import statistics
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import measure  # noqa: E402

LOOKUPS = "floor + lookups"


def run_with(cached, programs, executable):
    """One run of the executable on the restored board, as its link `kavren`."""
    link = os.path.join(cached.board, "kavren")
    os.remove(link)  # so that the restore puts the pristine link back
    cached.restore()
    os.remove(link)
    os.symlink(executable, link)
    # Back to the board's time stamps: a directory changed just now is read again at every
    # lookup, as it may still change unseen.
    os.utime(link, ns=(measure.generate.FIXED_TIME_NS,) * 2, follow_symlinks=False)
    os.utime(cached.board, ns=(measure.generate.FIXED_TIME_NS,) * 2)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", **cached.meta["env"]}
    return measure.run_once(programs, [link], env, cached.board)[0]


def run_floor(cached, programs, label):
    cached.restore()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", **cached.meta["env"]}
    command = measure.floor_command(cached.meta, programs)
    if label == LOOKUPS:
        command = [os.path.join(programs, "check_lists"), *command[1:]]
    return measure.run_once(programs, command, env, cached.board)[0]


def compare(cached, programs, executables, runs):
    lookups = [LOOKUPS] if cached.meta["floor"][0] == "rewrite_lists" else []
    labels = ["floor", *lookups, *executables]
    times = {label: [] for label in labels}
    round_number, rounds = 0, runs + 1
    while round_number < rounds:
        shift = round_number % len(labels)
        for label in labels[shift:] + labels[:shift]:
            if label in executables:
                seconds = run_with(cached, programs, executables[label])
            else:
                seconds = run_floor(cached, programs, label)
            if round_number == 0:
                expectation = "expect_floor" if label == "floor" else "expect"
                measure.check(cached.meta, expectation, label)
                if label in executables and seconds < measure.SHORT_RUN_SECONDS:
                    rounds = 1 + max(runs, measure.SHORT_RUN_COUNT)
            else:
                times[label].append(seconds)
        round_number += 1
    floor = statistics.median(times["floor"])
    rows = []
    for label in labels:
        values = times[label]
        median = statistics.median(values)
        rows.append(f"| {label} | {len(values)} | {median:.3f} s | {min(values):.3f} to "
                    f"{max(values):.3f} s | {median / floor:.2f} |")
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("--boards", default=os.path.join(measure.BENCH_DIR, "..",
                                                         "build/bench/boards"))
    parser.add_argument("--workloads", default="w1,w2,w4")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("executables", nargs="+", metavar="LABEL=EXE")
    args = parser.parse_args()
    executables = dict(item.split("=", 1) for item in args.executables)
    executables = {label: os.path.abspath(path) for label, path in executables.items()}
    sizes = measure.QUICK_SIZES if args.quick else measure.FULL_SIZES
    programs, boards = os.path.abspath(args.programs), os.path.abspath(args.boards)
    for name in args.workloads.split(","):
        cached = measure.CachedBoard(boards, name, sizes[name], args.seed,
                                     next(iter(executables.values())))
        print(f"\n{measure.TITLES[name]}, {cached.meta['files']:,} files:\n")
        print("\n".join(measure.table_head("program", "runs>", "median>", "spread>",
                                           "to floor>")))
        print("\n".join(compare(cached, programs, executables, args.runs)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
