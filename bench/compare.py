#!/usr/bin/env python3
"""Times two or more kavren executables and the floors on the same boards, taking turns.

    compare.py --programs DIR [--boards DIR] [--workloads w1,w2,w2r,w4] [--quick] [--runs N]
               [--busy-disk] [--busy-runs N] LABEL=EXE LABEL=EXE...

For comparing two builds (before and after a change) where the machine's drift between two
invocations of measure.py would be larger than the change. Every round runs each floor and each
executable once, in an order that turns round by round; the board is restored and synced before
every run. Prints each program's median wall-clock time, its spread (lowest to highest) and the
median's ratio to the floor's; with --busy-disk also one more run of each (--busy-runs times,
taking turns) beside about 1 GB of another program's unsynced data: their median and its
ratio to the floor's.
"""

import argparse
import os
import statistics
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import measure  # noqa: E402


def run_with(cached, programs, executable, busy):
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
    with measure.other_programs_data(cached.home, busy):
        return measure.run_once(programs, [link], measure.board_env(cached.meta), cached.board)[0]


def compare(cached, programs, executables, runs, busy_runs):
    floors = {floor["label"]: floor for floor in cached.meta["floors"]}
    labels = [*floors, *executables]
    times = {label: [] for label in labels}

    def run(label, busy_run=False):
        if label in executables:
            return run_with(cached, programs, executables[label], busy_run)
        command = measure.floor_command(floors[label], programs)
        return measure.run_on_board(cached, programs, command, busy_run)[0]

    round_number, rounds = 0, runs + 1
    while round_number < rounds:
        for label in measure.in_turn(labels, round_number):
            seconds = run(label)
            if round_number == 0:
                expectation = floors[label]["expect"] if label in floors else cached.meta["expect"]
                measure.check(cached.meta, expectation, label)
                if label in executables and seconds < measure.SHORT_RUN_SECONDS:
                    rounds = 1 + max(runs, measure.SHORT_RUN_COUNT)
            else:
                times[label].append(seconds)
        round_number += 1
    busy = {label: [] for label in labels}
    for round_number in range(busy_runs):
        for label in measure.in_turn(labels, round_number):
            busy[label].append(run(label, busy_run=True))
    floor = statistics.median(times["floor"])
    busy_floor = statistics.median(busy["floor"]) if busy_runs else None
    rows = []
    for label in labels:
        values = times[label]
        median = statistics.median(values)
        cells = [label, str(len(values)), f"{median:.3f} s",
                 f"{min(values):.3f} to {max(values):.3f} s", f"{median / floor:.2f}"]
        if busy_runs:
            cells += [measure.busy_text(busy[label]),
                      f"{statistics.median(busy[label]) / busy_floor:.2f}"]
        rows.append(measure.table_row(*cells))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("--boards", default=os.path.join(measure.BENCH_DIR, "..",
                                                         "build/bench/boards"))
    parser.add_argument("--workloads", default="w1,w2,w2r,w4")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--busy-disk", action="store_true")
    parser.add_argument("--busy-runs", type=int, default=1)
    parser.add_argument("executables", nargs="+", metavar="LABEL=EXE")
    args = parser.parse_args()
    executables = dict(item.split("=", 1) for item in args.executables)
    executables = {label: os.path.abspath(path) for label, path in executables.items()}
    sizes = measure.QUICK_SIZES if args.quick else measure.FULL_SIZES
    programs, boards = os.path.abspath(args.programs), os.path.abspath(args.boards)
    busy_runs = args.busy_runs if args.busy_disk else 0
    busy_columns = ["busy disk>", "busy disk to floor>"] if busy_runs else []
    for name in args.workloads.split(","):
        cached = measure.CachedBoard(boards, name, sizes[name], args.seed,
                                     next(iter(executables.values())))
        print(f"\n{measure.TITLES[name]}, {cached.meta['files']:,} files:\n")
        print("\n".join(measure.table_head("program", "runs>", "median>", "spread>", "to floor>",
                                           *busy_columns)))
        print("\n".join(compare(cached, programs, executables, args.runs, busy_runs)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
