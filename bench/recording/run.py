#!/usr/bin/env python3
"""Our recorder side by side with ffmpeg's x11grab at 30 fps (lossless x264 and FFV1).

    bench/recording/run.py      (after a build in build/; needs Xvfb, openbox, xterm, ffmpeg)

Environment: SIZE (1920x1080), RECORD_SECONDS (30), ROUNDS (3), SCENES ("busy"; also "still"),
RECORDERS ("ours x264 ffv1"; "base" is our recorder from the build folder BASE, to hold a change
against the code before it), BUILD (build), KEEP (a folder: the last recording of each recorder
is kept there), STDERR (1: the recorders' messages are shown).

A private Xvfb of SIZE with openbox. Each run starts the scene afresh and records it for SECONDS:
- busy: a terminal scrolls a new line every 50 ms, the pointer moves 40 times a second, the
  background flips colour 5 times a second and a window moves twice a second, all on an absolute
  schedule (recording_scene), so that a loaded machine does not slow the scene down;
- still: the terminal shows text and nothing moves.
The recorders take turns within a round, the order reversed every other round. Each recorder's CPU
and peak memory are those of its own process while it records and finishes its file (ours:
recording_bench, which exits without reading the file back); the X server's CPU is counted over
the same time. Frames and gaps are read from the files afterwards, in other processes.
Prints every run, then per recorder the medians and, against each peer, the median of the
ratios taken within one round.
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.path.join(ROOT, os.environ.get("BUILD", "build"))
SIZE = os.environ.get("SIZE", "1920x1080")
SECONDS = int(os.environ.get("RECORD_SECONDS", "30"))
ROUNDS = int(os.environ.get("ROUNDS", "3"))
SCENES = os.environ.get("SCENES", "busy").split()
RECORDERS = os.environ.get("RECORDERS", "ours x264 ffv1").split()
BENCH = os.path.join(BUILD, "bench", "recording")
FIGURES = ["cpu", "xserver_cpu", "peak_rss_mb", "bytes", "frames", "fps", "longest_gap_ms", "p99_gap_ms"]

work = tempfile.mkdtemp(prefix="vornakel-recbench-")
children = []


def spawn(argv, **kwargs):
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
    children.append(process)
    return process


def start_x():
    read_end, write_end = os.pipe()
    with open(os.path.join(work, "xvfb.log"), "w") as log:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", SIZE + "x24", "-nolisten",
                                 "tcp", "-noreset"], pass_fds=[write_end], stdout=log, stderr=log)
    children.append(xvfb)
    os.close(write_end)
    number = os.read(read_end, 64).decode().strip()
    os.close(read_end)
    os.environ["DISPLAY"] = ":" + number
    spawn(["openbox"])
    while b"window" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True).stdout:
        time.sleep(0.1)
    return xvfb


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def start_scene(scene, seconds):
    scene_bin = os.path.join(BENCH, "recording_scene")
    width, height = (int(v) for v in SIZE.split("x"))
    geometry = f"110x45+{width // 100}+{height // 100}"
    if scene == "busy":
        text = [scene_bin, "lines", str(seconds)]
    else:
        text = ["sh", "-c", f"seq 1 40; exec sleep {seconds}"]
    processes = [spawn(["xterm", "-geometry", geometry, "-e"] + text)]
    if scene == "busy":
        processes.append(spawn([scene_bin, "desktop", str(seconds)]))
    else:
        subprocess.run(["xsetroot", "-solid", "#305080"])
        subprocess.run(["xdotool", "mousemove", str(width * 3 // 4), str(height * 5 // 6)])
    return processes


def timed(argv, stdout=subprocess.PIPE):
    """Runs argv under /usr/bin/time; returns its output and CPU seconds and peak RSS in MB."""
    times = os.path.join(work, "time")
    result = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", times] + argv, stdout=stdout,
                            stderr=None if os.environ.get("STDERR") else subprocess.DEVNULL, text=True)
    if result.returncode != 0:
        sys.exit(f"{argv[0]} failed with exit code {result.returncode}")
    user, system, rss = open(times).read().split()[-3:]
    return result.stdout or "", float(user) + float(system), int(rss) / 1024


def key_values(text):
    return {k: float(v) for k, v in re.findall(r"(\w+)=([-\d.]+)", text)}


def ffmpeg_frames(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pts_time",
                          "-of", "csv=p=0", path], capture_output=True, text=True).stdout
    times = sorted(float(t) for t in out.split())
    gaps = [b - a for a, b in zip(times, times[1:])]
    span = times[-1] - times[0] if len(times) > 1 else 0
    gaps.sort()
    return {"frames": len(times), "fps": (len(times) - 1) / span if span else 0,
            "longest_gap_ms": gaps[-1] * 1000 if gaps else 0,
            "p99_gap_ms": gaps[len(gaps) * 99 // 100] * 1000 if gaps else 0}


def record(recorder):
    if recorder in ("ours", "base"):
        path = os.path.join(work, recorder + ".exe")
        bench = BENCH if recorder == "ours" else os.path.join(os.environ["BASE"], "bench", "recording")
        output, cpu, rss = timed([os.path.join(bench, "recording_bench"), path, str(SECONDS)])
        figures = key_values(output)
        figures.update(key_values(subprocess.run([os.path.join(BENCH, "recording_figures"), path],
                                                 capture_output=True, text=True, check=True).stdout))
    else:
        path = os.path.join(work, recorder + ".mkv")
        codec = ["-c:v", "libx264rgb", "-qp", "0", "-preset", "ultrafast"] if recorder == "x264" else ["-c:v", "ffv1"]
        _, cpu, rss = timed(["ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-framerate", "30", "-video_size", SIZE,
                             "-draw_mouse", "0", "-i", os.environ["DISPLAY"], "-t", str(SECONDS)] + codec + [path])
        figures = ffmpeg_frames(path)
    figures.update(cpu=cpu, peak_rss_mb=rss, bytes=os.path.getsize(path))
    if os.environ.get("KEEP"):
        shutil.move(path, os.path.join(os.environ["KEEP"], os.path.basename(path)))
    else:
        os.remove(path)
    return figures


def main():
    for tool in ["Xvfb", "openbox", "xterm", "xprop", "ffmpeg", "ffprobe"]:
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    xvfb = start_x()
    print(f"size={SIZE} seconds={SECONDS} rounds={ROUNDS} load={os.getloadavg()[0]:.1f}", flush=True)
    for scene in SCENES:
        runs = {r: [] for r in RECORDERS}
        for round_number in range(ROUNDS):
            order = RECORDERS if round_number % 2 == 0 else RECORDERS[::-1]
            for recorder in order:
                scene_processes = start_scene(scene, SECONDS + 6)
                time.sleep(2)
                x0 = cpu_seconds(xvfb.pid)
                figures = record(recorder)
                figures["xserver_cpu"] = cpu_seconds(xvfb.pid) - x0
                if xvfb.poll() is not None:
                    # The run recorded nothing of ours, or another display: its figures are void.
                    sys.exit("Xvfb ended during the run:\n" + open(os.path.join(work, "xvfb.log")).read())
                for process in scene_processes:
                    process.terminate()
                    process.wait()
                runs[recorder].append(figures)
                print(scene, recorder, " ".join(f"{k}={v:g}" for k, v in figures.items()),
                      f"load={os.getloadavg()[0]:.1f}", flush=True)
        print(f"\n{scene} {SIZE}, medians of {ROUNDS} runs:")
        for recorder in RECORDERS:
            print(f"  {recorder:5}", " ".join(f"{k}={statistics.median(r[k] for r in runs[recorder]):g}"
                                            for k in FIGURES))
        base = RECORDERS[0]
        for peer in RECORDERS[1:]:
            ratios = []
            for k in FIGURES:
                pairs = [a[k] / b[k] for a, b in zip(runs[base], runs[peer]) if b[k]]
                if pairs:
                    ratios.append(f"{k}={statistics.median(pairs):.2f}")
            print(f"  {base}/{peer}", " ".join(ratios))
        print(flush=True)


try:
    main()
finally:
    for process in children:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
    shutil.rmtree(work, ignore_errors=True)
