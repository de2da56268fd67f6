#!/usr/bin/env python3
"""Runs commands in turn, round after round, and compares their wall-clock times.

    alternate.py RUNS NAME -- COMMAND... [:: NAME -- COMMAND...]...

One warm-up round is not counted. Prints per command the median wall and CPU (user + system of the
process and its children) times, the medians of any NAME=NUMBER lines the command printed, and
for every later command the ratio of the first command's wall time to its own (min / median / max
over the rounds, each ratio taken within one round).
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
    runs, commands = parse(sys.argv[1:])
    for command in commands:
        command.update(wall=[], cpu=[], values={})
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
            for key, value in re.findall(r"^(\w+)=([-\d.]+)$", output, re.M):
                command["values"].setdefault(key, []).append(float(value))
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


if __name__ == "__main__":
    main()
