#!/usr/bin/env python3
"""Kills the headless game (SIGKILL) at random moments around each save point and checks the save file it
leaves: byte for byte the file from before, or a whole new save that the game loads without complaint;
never anything torn. Then checks that a damaged file is kept aside at start-up and survives the next save.

The game reads its script from a pipe in lock step (each step ends with a dump), so the lead-up to a save
point runs to completion first; then the command that saves is sent, and the kill comes after a random
delay spread over the time that command takes, so kills land before, inside and after the write; every
third kill is aimed at the write itself (within 2 ms of the temporary file appearing).
"""

import argparse
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SAVE = "savedGames_En.gd"
MENU = "UIController/UI_Main"
SETTINGS_CLOSE = f"{MENU}/obj_popup/obj_popup_setting/btn_close"
SHOP = "UIController/UI_Shop/Panel/grp_button"

# Each save point: the lead-up (run to the end before the kill is armed) and the command that saves.
POINTS = {
    "result": (["seconds 6", f"click {MENU}/btn_start", "seconds 2"], "seconds 15"),
    "quit": (["seconds 6"], "quit"),
    # One skin to the left of the worn one, then buy it (the prepared purse holds enough).
    "purchase": (["seconds 6", f"click {MENU}/obj_btn_shop", "seconds 1.5", "drag 708 330 428 330 0.4",
                  "seconds 1.5"], f"click {SHOP}/btn_buy"),
    "settings": (["seconds 6", f"click {MENU}/btn_setting", "seconds 1",
                  f"click {MENU}/obj_popup/obj_popup_setting/grp_contents/grp_bgm/tog_bgm"], f"click {SETTINGS_CLOSE}"),
}


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Game:
    def __init__(self, exe, data, clock):
        self.stderr_path = data + ".stderr"
        self.stderr = open(self.stderr_path, "w")
        self.proc = subprocess.Popen(
            [exe, "--headless", "-", "--seed", "1", "--data-dir", data, "--clock", clock,
             "--server", f"https://127.0.0.1:{closed_port()}"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr, text=True, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def dump(self):
        self.send("dump")
        for line in self.proc.stdout:
            if line.startswith("{") and '"frame"' in line:
                return json.loads(line)
            if "not pressed" in line:
                raise RuntimeError(line.strip())
        raise RuntimeError("the game ended: " + open(self.stderr_path).read()[-500:])

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        self.stderr.close()


def load_check(exe, data, clock):
    """Starts the game on the folder and kills it once it has loaded, so that no save of its own (the quit
    path saves) changes what it found: (dump, its stderr, the files it set aside)."""
    before = set(os.listdir(data))
    game = Game(exe, data, clock)
    try:
        game.send("seconds 1")
        dump = game.dump()
    except RuntimeError:
        dump = None
    game.kill()
    stderr = open(game.stderr_path).read()
    aside = [n for n in set(os.listdir(data)) - before if ".unreadable" in n]
    return dump, stderr, aside


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--rounds", type=int, default=40, help="kills per save point")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("points", nargs="*", default=list(POINTS))
    a = parser.parse_args()
    seed = a.seed if a.seed is not None else random.SystemRandom().randrange(1 << 31)
    rng = random.Random(seed)
    clock = "2026-06-01T12:00:00"
    work = tempfile.mkdtemp(prefix="pimoly-kill-save-")
    failures = []
    print(f"kill during save: {a.rounds} kills per save point, seed {seed}, work folder {work}", flush=True)

    # A purse for the purchase and an existing save for every point to replace.
    prepared = os.path.join(work, "prepared")
    os.mkdir(prepared)
    game = Game(a.exe, prepared, clock)
    for line in ["seconds 6", f"click {MENU}/btn_start", "autopilot on", "seconds 2400", "autopilot off",
                 "seconds 15", f"click UIController/UI_Result/btn_home", "seconds 3"]:
        game.send(line)
    coins = game.dump()["coins"]
    game.send("quit")
    game.proc.stdin.close()
    game.proc.wait(timeout=60)
    game.stderr.close()
    if coins < 1500:
        print(f"the prepared purse holds {coins} coins, fewer than a skin costs")
        return 1

    print(f"{'point':>9} {'kills':>6} {'old file':>9} {'new save':>9} {'inside':>7}  (inside: killed with the"
          " temporary file written, before its rename)", flush=True)
    for point in a.points:
        lead, trigger = POINTS[point]
        old_kept = new_saved = inside = 0
        # How long the saving command takes with no kill: the kills are spread over 1.5 times that.
        data = os.path.join(work, f"{point}-calibrate")
        shutil.copytree(prepared, data)
        game = Game(a.exe, data, clock)
        for line in lead:
            game.send(line)
        game.dump()
        start = time.monotonic()
        game.send(trigger)
        if trigger == "quit":
            game.proc.stdin.close()
            game.proc.wait(timeout=60)
            game.stderr.close()
        else:
            game.dump()
            game.kill()
        window = (time.monotonic() - start) * 1.5
        if read(os.path.join(data, SAVE)) == read(os.path.join(prepared, SAVE)):
            failures.append(f"{point}: the saving command did not change the save file")
        shutil.rmtree(data)

        for round_ in range(a.rounds):
            data = os.path.join(work, f"{point}-{round_}")
            shutil.copytree(prepared, data)
            old = read(os.path.join(data, SAVE))
            game = Game(a.exe, data, clock)
            for line in lead:
                game.send(line)
            game.dump()
            game.send(trigger)
            if round_ % 3 == 2:
                # Aimed at the write itself: as soon as the temporary file shows, within 2 ms.
                tmp = os.path.join(data, SAVE + ".tmp")
                deadline = time.monotonic() + window
                while not os.path.exists(tmp) and time.monotonic() < deadline:
                    pass
                time.sleep(rng.uniform(0, 0.002))
            else:
                # Anywhere in the command, or in its first quarter, where the save usually is.
                time.sleep(rng.uniform(0, window if round_ % 3 == 0 else window / 4))
            game.kill()

            if os.path.exists(os.path.join(data, SAVE + ".tmp")):
                inside += 1
            now = read(os.path.join(data, SAVE))
            if now == old:
                old_kept += 1
            else:
                dump, stderr, aside = load_check(a.exe, data, clock)
                if aside or "save:" in stderr or dump is None:
                    kept = os.path.join(work, f"torn-{point}-{round_}.gd")
                    shutil.copy(os.path.join(data, SAVE), kept)
                    failures.append(f"{point} round {round_}: the file is neither the old one nor a whole save"
                                    f" (kept as {kept}): {stderr.strip()[:200]}")
                    continue
                new_saved += 1
            shutil.rmtree(data)
            os.remove(data + ".stderr")
        print(f"{point:>9} {a.rounds:6d} {old_kept:9d} {new_saved:9d} {inside:7d}", flush=True)
        if old_kept == 0 or new_saved == 0:
            print(f"{point:>9}   (every kill landed on one side of the save; the timing says little)")

    # A damaged file: kept aside byte for byte at start-up, still there after the next save replaces it.
    for cut in sorted(rng.sample(range(1, len(read(os.path.join(prepared, SAVE)))), 3)):
        data = os.path.join(work, f"damaged-{cut}")
        shutil.copytree(prepared, data)
        damaged = read(os.path.join(data, SAVE))[:cut]
        with open(os.path.join(data, SAVE), "wb") as f:
            f.write(damaged)
        dump, stderr, aside = load_check(a.exe, data, clock)
        ok = (len(aside) == 1 and read(os.path.join(data, aside[0])) == damaged
              and read(os.path.join(data, SAVE)) == damaged and dump is not None and dump["coins"] == 0)
        if ok:
            game = Game(a.exe, data, clock)
            game.send("seconds 6")
            game.dump()
            game.send("quit")
            game.proc.stdin.close()
            game.proc.wait(timeout=60)
            game.stderr.close()
            ok = (read(os.path.join(data, aside[0])) == damaged and read(os.path.join(data, SAVE)) != damaged
                  and load_check(a.exe, data, clock)[1].count("save:") == 0)
        print(f"a file cut to {cut} bytes: {'kept aside, then replaced by the next save' if ok else 'NOT KEPT'}")
        if not ok:
            failures.append(f"a file cut to {cut} bytes was not kept aside as it should be (folder {data})")
        else:
            shutil.rmtree(data)
            os.remove(data + ".stderr")

    if failures:
        for f in failures:
            print("FAIL: " + f)
        print(f"kill during save: FAIL (work folder {work} kept)")
        return 1
    shutil.rmtree(work)
    print("kill during save: OK, every file was the old one or a whole new save")
    return 0


if __name__ == "__main__":
    sys.exit(main())
