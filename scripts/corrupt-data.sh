#!/usr/bin/env bash
# Runs the player on damaged copies of a built Data folder: for every file
# the data builder wrote and every assembly in Managed/, N seeded mutations
# (bit flips, truncation, a length field set to a huge value, bytes swapped
# between two places of the data), each through a few batchmode frames under
# a timeout. A run passes when the player exits with 0, or with 1 and a
# message; a signal, a hang, a crash the script runtime reported (its crash
# handler can end the process with 1, a native stack overflow does) or a
# peak resident size (VmHWM) above --memory-limit megabytes (1024) fails it.
#
#   scripts/corrupt-data.sh [--build DIR] [--mutations N] [--seed S] [--frames F]
#                           [--level-frames F] [--timeout SECONDS] [--jobs J]
#                           [--keep DIR] [--only NAME] [--memory-limit MB]
#
# The huge value goes into a 32-bit word at a 4-byte aligned offset of the
# objects' data (any of them, counts and lengths inside an object as well as
# the file's tables), or anywhere in a file that is no serialized file.
#
# The files read at start-up (mainData, its shared assets, the resources, the
# assemblies in Managed/) get --frames frames (5); the level files and their
# shared assets --level-frames (250 at a fixed step of 1/30 s) with the
# title's start button tapped at frame 61, so the game reaches its first
# battle, level2, by frame 190; levels reached only through the other menus
# are not loaded. The pairs in
# scripts/corrupt-data.regressions (inputs that once crashed the player) run
# first. Failing inputs are copied to --keep when given. The last line reads
# "F files x N mutations tried, C crashes, H hangs, M over the memory limit"
# (with the largest peak seen); the exit code is 1 when C, H or M is not 0.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"

build="$root/build"
mutations=20
seed=1
frames=5
levelFrames=250
limit=30
jobs=2
keep=""
only=""
memoryLimit=1024
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --mutations) mutations="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --level-frames) levelFrames="$2"; shift 2 ;;
    --timeout) limit="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --memory-limit) memoryLimit="$2"; shift 2 ;;
    *) echo "corrupt-data.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done

player="$build/orvix-player"
builder="$build/Tools/orvix-databuilder"
[ -x "$player" ] || { echo "corrupt-data.sh: no player at $player (build it first)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/orvix-damaged-data.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# A Data folder of its own, written by the data builder as the build does.
data="$work/Data"
if [ -x "$builder" ]; then
  mkdir -p "$data"
  cp -r "$build/Data/Managed" "$data/Managed"
  "$builder" --quiet --assets "$root/Assets" "$data" > "$work/builder.log" 2>&1 ||
    { cat "$work/builder.log" >&2; echo "corrupt-data.sh: the data builder failed" >&2; exit 2; }
else
  cp -r "$build/Data" "$data"
fi

status=0
python3 - "$player" "$data" "$work" "$mutations" "$seed" "$frames" "$levelFrames" "$limit" "$jobs" "$keep" "$only" \
  "$here/corrupt-data.regressions" "$memoryLimit" <<'PYTHON' || status=$?
import os, random, shutil, struct, subprocess, sys, threading, time
from concurrent.futures import ThreadPoolExecutor

player, data, work, mutations, seed, frames, level_frames, limit, jobs, keep, only, regressions, memory_limit = sys.argv[1:]
mutations, seed, limit, jobs = int(mutations), int(seed), float(limit), max(1, int(jobs))
memory_limit_kb = int(memory_limit) * 1024
# What the script runtime prints when the process crashed under it.
crash_markers = ("Native Crash Reporting", "Stack overflow", "Got a SIG")
STARTUP_FILES = ("mainData", "sharedassets0.assets", "resources.assets", "orvix default resources")

def at_startup(name):
    return name in STARTUP_FILES or name.startswith("Managed/")

def frames_for(name):
    return frames if at_startup(name) else level_frames

# The title's start button, at the centre of the 640x480 batch-mode screen.
TAPS = "61 touch down 0 320 240\n62 touch up 0\n"
KINDS = ("bit flips", "truncation", "huge length", "swapped bytes")

# The engine's files, and the managed assemblies, which the player checks
# before the script runtime opens them.
names = sorted(n for n in os.listdir(data) if os.path.isfile(os.path.join(data, n)) and (not only or n == only))
names += sorted("Managed/" + n for n in os.listdir(os.path.join(data, "Managed"))
                if n.endswith(".dll") and (not only or "Managed/" + n == only))
originals = {n: open(os.path.join(data, n), "rb").read() for n in names}

def data_start(b):
    # A serialized file starts with four big-endian words; the fourth is
    # where the objects' data begins.
    if len(b) >= 16:
        start = struct.unpack(">I", b[12:16])[0]
        if 16 <= start < len(b):
            return start
    return 0

def mutate(name, run_seed, number):
    b = bytearray(originals[name])
    r = random.Random("%s/%d/%d" % (name, run_seed, number))
    kind = number % len(KINDS)
    if not b:
        return bytes(b), KINDS[kind]
    if kind == 0:
        for _ in range(r.randint(1, 16)):
            i = r.randrange(len(b))
            b[i] ^= 1 << r.randrange(8)
    elif kind == 1:
        del b[r.randrange(len(b)):]
    elif kind == 2:
        # A word of the objects' data made huge: objects start 8-byte aligned
        # behind the data offset, so every count and length inside them lies
        # on one of these offsets. Half of the picks take a small word (a
        # count or a length, most likely), the other half any word.
        start = data_start(b)
        offsets = range(start, len(b) - 3, 4)
        small = [i for i in offsets if struct.unpack_from("<I", b, i)[0] < 65536]
        pool = small if small and r.random() < 0.5 else offsets
        i = r.choice(pool) if len(pool) else r.randrange(0, max(1, len(b) - 3))
        huge = r.choice((0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x40000000, r.randrange(1 << 20, 1 << 32)))
        if i + 4 <= len(b):
            struct.pack_into("<I", b, i, huge)
    else:
        start = data_start(b)
        span = len(b) - start
        size = r.randint(4, 64)
        if span > 2 * size:
            i = start + r.randrange(span - size)
            j = start + r.randrange(span - size)
            b[i:i + size], b[j:j + size] = b[j:j + size], b[i:i + size]
    return bytes(b), KINDS[kind]

lanes = []
for lane in range(jobs):
    folder = os.path.join(work, "lane%d" % lane)
    os.makedirs(folder)
    try:
        os.link(player, os.path.join(folder, "orvix-player"))
    except OSError:
        shutil.copy2(player, os.path.join(folder, "orvix-player"))
    shutil.copytree(data, os.path.join(folder, "Data"))
    with open(os.path.join(folder, "start.events"), "w") as f:
        f.write(TAPS)
    lanes.append(folder)
free = list(lanes)
lock = threading.Lock()

def run(name, run_seed, number):
    with lock:
        folder = free.pop()
    try:
        damaged, kind = mutate(name, run_seed, number)
        placed = [name]
        for target in placed:
            with open(os.path.join(folder, "Data", target), "wb") as f:
                f.write(damaged)
        # Preferences start empty each run, so a run depends on its input alone.
        config = os.path.join(folder, "config")
        shutil.rmtree(config, ignore_errors=True)
        os.makedirs(config)
        # No rasteriser worker thread: one can still be unlocking a fence the
        # drawing thread frees.
        env = dict(os.environ, XDG_CONFIG_HOME=config, LP_NUM_THREADS="0")
        command = [os.path.join(folder, "orvix-player"), "-batchmode", "-fixedstep", "0.0333", "-seed", "7",
                   "-frames", frames_for(name)]
        if not at_startup(name):
            command += ["-inputevents", os.path.join(folder, "start.events")]
        # The child's own resource usage (wait4) gives its peak resident size.
        log = os.path.join(folder, "player.log")
        with open(log, "wb") as out:
            child = subprocess.Popen(command, cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + limit
        status = usage = None
        while status is None:
            pid, waited, used = os.wait4(child.pid, os.WNOHANG)
            if pid != 0:
                status, usage = waited, used
            elif time.monotonic() > deadline:
                child.kill()
                pid, waited, used = os.wait4(child.pid, 0)
                status, usage = None, used
                break
            else:
                time.sleep(0.05)
        child.returncode = 0  # reaped here, not by Popen
        output = open(log, "rb").read().decode("utf-8", "replace")
        peak = usage.ru_maxrss if usage is not None else 0
        if status is None:
            code, verdict = None, "hang"
        else:
            code = os.waitstatus_to_exitcode(status)
            if peak > memory_limit_kb:
                verdict = "memory"
            elif any(marker in output for marker in crash_markers):
                verdict = "crash"
            elif code == 0 or (code == 1 and output.strip()):
                verdict = "ok"
            else:
                verdict = "crash"
        if verdict == "memory":
            output += "\n[peak resident size %d MB, limit %d MB]" % (peak // 1024, memory_limit_kb // 1024)
        for target in placed:
            with open(os.path.join(folder, "Data", target), "wb") as f:
                f.write(originals[target])
        if verdict != "ok" and keep:
            os.makedirs(keep, exist_ok=True)
            stem = os.path.join(keep, "%s.%d.%d" % (name.replace(" ", "_").replace("/", "_"), run_seed, number))
            open(stem + ".bin", "wb").write(damaged)
            open(stem + ".log", "w").write(output)
        return name, run_seed, number, kind, verdict, code, output, peak
    finally:
        with lock:
            free.append(folder)

cases = []
if os.path.exists(regressions) and not only:
    for line in open(regressions):
        line = line.split("#", 1)[0].strip()
        if line:
            file_name, run_seed, number = line.rsplit(None, 2)
            if file_name in originals:
                cases.append((file_name, int(run_seed), int(number)))
tried = len(cases)
cases += [(n, seed, m) for n in names for m in range(mutations)]

crashes = hangs = overs = noticed = 0
largest = (0, "")
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for name, run_seed, number, kind, verdict, code, output, peak in pool.map(lambda c: run(*c), cases):
        if peak > largest[0]:
            largest = (peak, "%s %d %d" % (name, run_seed, number))
        if verdict == "ok":
            # A run that reported nothing may have met damage nobody reads.
            noticed += 1 if ("rror" in output or "is corrupted" in output or "Failed loading assembly" in output
                             or code == 1) else 0
            continue
        if verdict == "hang":
            hangs += 1
        elif verdict == "memory":
            overs += 1
        else:
            crashes += 1
        tail = "\n".join(output.strip().splitlines()[-5:])
        print("%s: %s %d %d (%s): exit %s\n%s\n" % (verdict.upper(), name, run_seed, number, kind, code, tail))
        sys.stdout.flush()

print("%d of %d runs reported the damage" % (noticed, len(cases)))
print("largest peak resident size: %d MB (%s)" % (largest[0] // 1024, largest[1]))
print("%d files x %d mutations tried, %d crashes, %d hangs, %d over the memory limit" % (len(names), mutations, crashes, hangs, overs)
      + (" (and %d kept inputs)" % tried if tried else ""))
sys.exit(1 if crashes or hangs or overs else 0)
PYTHON
exit "$status"
