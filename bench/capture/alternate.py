#!/usr/bin/env python3
"""Runs commands in turn, round after round, and compares their wall-clock times.

    alternate.py [--ratio KEY_A/KEY_B] RUNS NAME -- COMMAND... [:: NAME -- COMMAND...]...

One warm-up round is not counted. Prints per command the median wall and CPU (user + system of the
process and its children) times, the medians of any NAME=NUMBER lines the command printed, and
for every later command the ratio of the first command's wall time to its own (min / median / max
over the rounds, each ratio taken within one round). With --ratio, also the ratio of the first
command's KEY_A to each later command's KEY_B, taken the same way from each round's medians.
"""
import os
import re
import statistics
import subprocess
import sys
import time


def parse(argv):
    runs = int(argv[0])
    commands, current = [], None
    for word in argv[1:]:
        if word == "::":
            current = None
        elif current is None:
            current = {"name": word, "argv": []}
            commands.append(current)
        elif word == "--" and not current["argv"]:
            continue
        else:
            current["argv"].append(word)
    return runs, commands


def run_once(argv):
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output, _ = process.communicate()
    wall = time.perf_counter() - start
    return wall, output.decode(errors="replace"), process.returncode


def main():
    argv = sys.argv[1:]
    keys = None
    if argv and argv[0] == "--ratio":
        keys = argv[1].split("/")
        argv = argv[2:]
    runs, commands = parse(argv)
    for command in commands:
        command.update(wall=[], cpu=[], values={}, rounds=[])
    for round_number in range(runs + 1):
        for command in commands:
            before = os.times()
            wall, output, code = run_once(command["argv"])
            after = os.times()
            if code != 0:
                sys.exit(f"{command['name']} failed with exit code {code}")
            if round_number == 0:
                continue  # warm-up
            command["wall"].append(wall * 1000)
            command["cpu"].append((after.children_user - before.children_user
                                   + after.children_system - before.children_system) * 1000)
            this_round = {}
            for key, value in re.findall(r"^(\w+)=([-\d.]+)$", output, re.M):
                command["values"].setdefault(key, []).append(float(value))
                this_round.setdefault(key, []).append(float(value))
            command["rounds"].append({key: statistics.median(v) for key, v in this_round.items()})
    for command in commands:
        print(f"{command['name']}: wall {statistics.median(command['wall']):.1f} ms, "
              f"CPU {statistics.median(command['cpu']):.1f} ms (medians of {runs})")
        for key, values in command["values"].items():
            print(f"    {key}: median {statistics.median(values):.2f} "
                  f"(min {min(values):.2f}, max {max(values):.2f}, {len(values)} values)")
    first = commands[0]
    for other in commands[1:]:
        ratios = sorted(a / b for a, b in zip(first["wall"], other["wall"]))
        print(f"{first['name']} / {other['name']} wall: {ratios[0]:.2f} / "
              f"{statistics.median(ratios):.2f} / {ratios[-1]:.2f} (min / median / max)")
        if keys:
            ratios = sorted(a[keys[0]] / b[keys[1]] for a, b in zip(first["rounds"], other["rounds"])
                            if keys[0] in a and keys[1] in b)
            if ratios:
                print(f"{first['name']} {keys[0]} / {other['name']} {keys[1]}: {ratios[0]:.2f} / "
                      f"{statistics.median(ratios):.2f} / {ratios[-1]:.2f} (min / median / max)")


if __name__ == "__main__":
    main()
