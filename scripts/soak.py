#!/usr/bin/env python3
"""Soak run of the headless game: the autopilot plus random clicks, keys, pointer presses and clock jumps,
for a given number of minutes of wall time. Samples RSS every 30 s, checks every dump, prints a table and a
verdict. Exit status: 0 good, 1 a crash, a bad dump, a start button that no longer starts runs, a save that
does not load again, or RSS growth past the bound; 2 bad usage.

Driven through the automation interface on standard input, one command at a time and in lock step: each
step ends with a dump, so the driver always knows the screen it is on (open dialogs are answered, and a
click only goes to a button that the tree just listed as active).
"""

import argparse
import json
import os
import random
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

DUMP_KEYS = ("frame", "time", "realTime", "timeScale", "scene", "status", "score", "coins", "screens",
             "popups", "dialog")
# Dialog buttons are answered through `answer`, never clicked at random: OK on the quit question ends the
# session.
NO_RANDOM_CLICK = ("DialogUI",)


def free_closed_port():
    """A loopback port nothing listens on, so the game's requests fail fast and reach no one."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


class Game:
    def __init__(self, exe, data_dir, seed, extra):
        args = [exe, "--headless", "-", "--seed", str(seed), "--data-dir", data_dir,
                "--server", f"https://127.0.0.1:{free_closed_port()}"] + extra
        self.stderr_path = os.path.join(data_dir, "..", "game-stderr.log")
        self.stderr = open(self.stderr_path, "w")
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.stderr, text=True, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read_line(self):
        line = self.proc.stdout.readline()
        if not line:
            raise EOFError("the game's output ended")
        return line.rstrip("\n")

    def dump(self):
        """Sends a dump and returns (the dump, the other lines printed before it)."""
        self.send("dump")
        others = []
        while True:
            line = self.read_line()
            if line.startswith("{"):
                try:
                    value = json.loads(line)
                except json.JSONDecodeError as e:
                    raise ValueError(f"a line that is not JSON: {line[:200]!r} ({e})")
                if isinstance(value, dict) and "frame" in value:
                    return value, others
            others.append(line)

    def tree(self, path):
        self.send(f"tree {path}")
        dump, lines = self.dump()
        nodes = []
        for line in lines:
            try:
                nodes.append(json.loads(line))
            except json.JSONDecodeError:
                raise ValueError(f"a tree line that is not JSON: {line[:200]!r}")
        return nodes, dump


def check_dump(dump, previous):
    """Why the dump is not well formed, or None."""
    for key in DUMP_KEYS:
        if key not in dump:
            return f"no key {key!r}"
    if not isinstance(dump["frame"], int) or dump["frame"] < 0:
        return f"frame is {dump['frame']!r}"
    if previous is not None and dump["frame"] < previous["frame"]:
        return f"frame went back from {previous['frame']} to {dump['frame']}"
    for key in ("score", "coins", "time", "realTime", "timeScale"):
        value = dump[key]
        if value is not None and not isinstance(value, (int, float)):
            return f"{key} is {value!r}"
    if isinstance(dump["coins"], int) and dump["coins"] < 0:
        return f"coins are negative ({dump['coins']})"
    if not isinstance(dump["status"], str) or not dump["status"]:
        return f"status is {dump['status']!r}"
    for key in ("screens", "popups"):
        if not isinstance(dump[key], list):
            return f"{key} is {dump[key]!r}"
    dialog = dump["dialog"]
    if dialog is not None and not (isinstance(dialog, dict) and isinstance(dialog.get("buttons"), list)):
        return f"dialog is {dialog!r}"
    return None


def random_step(rng, game, dump):
    """One random action; returns the command lines sent (for the log)."""
    dialog = dump.get("dialog")
    if dialog:
        # CANCEL where there is one: OK on the quit question would end the session.
        answer = "CANCEL" if len(dialog["buttons"]) >= 2 else "OK"
        game.send(f"answer {answer}")
        return [f"answer {answer}"]
    # Most of the time goes to runs: from the menu or the result, the next run starts; a popup or a
    # services screen in the way is closed with the back key first.
    covered = (dump.get("popups") or dump.get("servicesScreen") or dump.get("houseAd")
               or len(dump.get("screens") or []) > 1 or dump.get("_notPressed"))
    if dump.get("_loading"):
        # The loading indicator stays until the request's answer arrives, in wall time.
        time.sleep(0.01)
        game.send("seconds 1")
        return ["seconds 1"]
    if covered and rng.random() < 0.3:
        line = rng.choice(["key back", "seconds 2"])
        game.send(line)
        return [line]
    if dump.get("status") in ("Main", "Result") and not covered and rng.random() < 0.5:
        button = "UI_Main/btn_start" if dump["status"] == "Main" else "UI_Result/btn_restart"
        lines = [f"click UIController/{button}"] + (["autopilot on"] if dump.get("scene") == "game" else [])
        for line in lines:
            game.send(line)
        return lines
    # In a run, mostly time passes under the autopilot, until it is switched off and the run ends.
    in_run = dump.get("status") == "Ingame" and not covered
    roll = rng.random() * (0.6 if in_run else 1.0)
    if in_run and rng.random() < 0.5:
        roll = 0.0
    if roll < 0.40:
        line = f"seconds {rng.choice([1, 2, 5, 10, 20, 40])}"
    elif roll < 0.55:
        nodes, _ = game.tree("UIController")
        buttons = [n["path"] for n in nodes
                   if n.get("activeInHierarchy") and "Button" in n.get("components", [])
                   and not n["path"].startswith(NO_RANDOM_CLICK)]
        if not buttons:
            return []
        line = f"click {rng.choice(buttons)}"
    elif roll < 0.65:
        line = f"pointer {rng.uniform(0, 1136):.0f} {rng.uniform(0, 640):.0f}"
    elif roll < 0.75:
        line = f"key {rng.choice(['space', 'space', 'back', 'escape'])}"
    elif roll < 0.82:
        # Forward by up to two days; the clock set outright (below) also takes it back, as a player may.
        line = f"clock +{rng.uniform(60, 2 * 86400):.0f}"
    elif roll < 0.84:
        line = (f"clock {rng.randint(2020, 2030):04d}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"
                f"T{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}:00")
    elif roll < 0.92 and dump.get("scene") == "game":
        line = f"autopilot {'on' if rng.random() < 0.8 else 'off'}"
    else:
        line = f"frames {rng.randint(1, 30)}"
    game.send(line)
    return [line]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("minutes", type=float, nargs="?", default=10.0)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--sample", type=float, default=30.0, help="seconds between RSS samples")
    parser.add_argument("--warmup", type=float, default=3.0,
                        help="minutes before the RSS baseline is taken")
    parser.add_argument("--bound-mb", type=float, default=3.0,
                        help="largest allowed RSS growth from the baseline to the end")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    argv = sys.argv[1:]
    extra = argv[argv.index("--") + 1:] if "--" in argv else []
    a = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)
    a.extra = extra
    seed = a.seed if a.seed is not None else random.SystemRandom().randrange(1 << 31)
    rng = random.Random(seed)

    work = tempfile.mkdtemp(prefix="pimoly-soak-")
    data = os.path.join(work, "data")
    os.mkdir(data)
    log = open(os.path.join(work, "commands.log"), "w")
    game = Game(a.exe, data, seed, a.extra)
    pid = game.proc.pid
    print(f"soak: {a.minutes:g} min, seed {seed}, work folder {work}", flush=True)
    print(f"{'minute':>7} {'frames':>9} {'game h':>7} {'RSS MB':>7}  status", flush=True)

    samples = []  # (minutes, rss MB)
    failure = None
    start = time.monotonic()
    next_sample = start
    previous = None
    steps = 0
    statuses = {}
    presses_without_run = 0
    try:
        # The autopilot is the game scene's: past the splash and the logo.
        game.send("seconds 6")
        dump, _ = game.dump()
        if dump.get("scene") == "game":
            game.send("autopilot on")
            dump, _ = game.dump()
        while True:
            now = time.monotonic()
            if now >= next_sample:
                kb = rss_kb(pid)
                if kb is None:
                    raise EOFError("the game is gone")
                minutes = (now - start) / 60
                samples.append((minutes, kb / 1024))
                hours = (dump.get("realTime") or 0) / 3600
                print(f"{minutes:7.1f} {dump['frame']:9d} {hours:7.2f} {kb / 1024:7.1f}  {dump['status']}",
                      flush=True)
                next_sample += a.sample
                if minutes >= a.minutes:
                    break
            sent = random_step(rng, game, dump)
            for line in sent:
                log.write(line + "\n")
            dump, lines = game.dump()
            for line in lines:
                if line.startswith("error"):
                    raise ValueError(line)
            # A press that something covered (the loading indicator, a screen on top): clear the way next.
            dump["_notPressed"] = any("not pressed" in line for line in lines)
            dump["_loading"] = any("covered by UIController/obj_loading" in line for line in lines)
            why = check_dump(dump, previous)
            if why:
                raise ValueError(f"bad dump after step {steps}: {why}: {json.dumps(dump)[:300]}")
            # A start that is pressed (not covered) should lead to a run within a few steps.
            if dump["status"] == "Ingame":
                presses_without_run = 0
            elif any("btn_start" in l for l in sent) and not dump["_notPressed"]:
                presses_without_run += 1
                if presses_without_run >= 200:
                    raise ValueError("the menu's start button was pressed 200 times without starting a run")
            previous = dump
            statuses[dump["status"]] = statuses.get(dump["status"], 0) + 1
            steps += 1
            if game.proc.poll() is not None:
                raise EOFError("the game ended on its own")
    except (EOFError, BrokenPipeError, ValueError) as e:
        failure = str(e)
    log.close()

    code = None
    if failure is None:
        try:
            game.send("quit")
            game.proc.stdin.close()
            code = game.proc.wait(timeout=60)
        except (subprocess.TimeoutExpired, BrokenPipeError):
            game.proc.kill()
            code = game.proc.wait()
        if code != 0:
            failure = f"the game ended with status {code} on quit"
    else:
        ended = game.proc.poll()
        if ended is None:
            game.proc.kill()  # still running: the driver stops it
            game.proc.wait()
        elif ended < 0:
            failure += f" (the game was killed by signal {-ended}: {signal.Signals(-ended).name})"
    game.stderr.close()
    errors = [l for l in open(game.stderr_path) if "runtime error" in l or "ERROR" in l or l.startswith("error")]
    if errors and failure is None:
        failure = "the game reported: " + errors[0].strip()

    # The save the quit wrote must load: a second start shows the same purse.
    if failure is None and previous is not None:
        check = subprocess.run([a.exe, "--headless", "-", "--data-dir", data, "--server",
                                f"https://127.0.0.1:{free_closed_port()}"],
                               input="seconds 1\ndump\nquit\n", capture_output=True, text=True, timeout=120)
        coins = None
        for line in check.stdout.splitlines():
            if line.startswith("{") and '"frame"' in line:
                coins = json.loads(line).get("coins")
        if check.returncode != 0 or coins != previous["coins"]:
            failure = f"after a restart the purse is {coins}, not the {previous['coins']} the session ended with"

    verdict = []
    baseline_samples = [mb for m, mb in samples if m >= a.warmup][:3]
    if len(baseline_samples) >= 1 and len(samples) >= 3:
        baseline = statistics.median(baseline_samples)
        end = statistics.median([mb for _, mb in samples[-3:]])
        peak = max(mb for _, mb in samples)
        verdict.append(f"RSS: {baseline:.1f} MB at {a.warmup:g} min, {end:.1f} MB at the end, peak {peak:.1f} MB;"
                       f" growth {end - baseline:+.1f} MB (bound {a.bound_mb:g} MB)")
        if failure is None and end - baseline > a.bound_mb:
            failure = f"RSS grew by {end - baseline:.1f} MB, more than {a.bound_mb:g} MB"
    print(f"steps {steps}, frames {previous['frame'] if previous else 0}; steps ending in each status: "
          + ", ".join(f"{k} {v}" for k, v in sorted(statuses.items(), key=lambda kv: -kv[1])))
    for v in verdict:
        print(v)
    if failure:
        print(f"soak: FAIL: {failure}")
        print(f"soak: commands in {work}/commands.log, the game's errors in {game.stderr_path}")
        return 1
    print("soak: OK")
    if not a.keep:
        subprocess.run(["rm", "-rf", work])
    return 0


if __name__ == "__main__":
    sys.exit(main())
