#!/usr/bin/env python3
"""Plays one network game between two real windows, each on its own virtual X server,
through glintrow-relay (80 ms round trip, 10 ms jitter, 3 % loss by default), and checks
what a player would see:

  - a key on either side moves that side's own pair: filmed, latency in ms and ticks;
  - one side stopped for 10 s (SIGSTOP, then SIGCONT): the other says "Waiting for <name>..."
    meanwhile, and the game goes on afterwards;
  - keys at random moments on both sides until a well fills; both last frames compared
    pixel for pixel, apart from the result labels over the wells ("You Win!" on one side
    reads "<name> Wins!" on the other).

    tools/measure/net_windows.py [--game build/game] [--relay build/tools/glintrow-relay]
                                 [--out net_windows] [--rtt 80] [--jitter 10] [--loss 0.03]

Each copy runs from a scratch copy of the game folder (without SCORE.DAT and replays) with
its own home folder. Pictures land in the output folder. Exits non-zero when a check fails.
Needs Xvfb, xdotool and ImageMagick (tools for looking; not part of the game's set-up).
"""
import argparse
import os
import random
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

TITLE = "Glintrow 2.0"
TICK_MS = 32
HERE = os.path.dirname(os.path.abspath(__file__))


def wait_for(test, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24"],
                              pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def read_ppm(path):
    """Width, height and RGB bytes of a binary PPM."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields[0] == b"P6" and fields[3] == b"255", path
    return int(fields[1]), int(fields[2]), data[at + 1:]


class Side:
    """One copy of the game on its own X server, driven by keys and clicks."""

    def __init__(self, name, game_folder, scratch, env_extra=None):
        self.name = name
        self.server, self.display = start_xvfb()
        self.folder = os.path.join(scratch, name, "game")
        shutil.copytree(game_folder, self.folder, symlinks=True,
                        ignore=shutil.ignore_patterns("replays", "SCORE.DAT"))
        home = os.path.join(scratch, name, "home")
        os.makedirs(home)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=home, SDL_AUDIODRIVER="dummy",
                        XDG_CONFIG_HOME=os.path.join(home, ".config"), **(env_extra or {}))
        self.process = subprocess.Popen([os.path.join(self.folder, "glintrow")], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_for(lambda: self.find(TITLE), 30, name + "'s window")

    def x(self, *args, check=False):
        return subprocess.run(["xdotool", *args], env=self.env, check=check, capture_output=True,
                              text=True).stdout.strip()

    def find(self, title):
        out = self.x("search", "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                     "^" + title + "$")
        return out.split()[0] if out else None

    def geometry(self, window):
        values = dict(line.split("=") for line in self.x("getwindowgeometry", "--shell", window).splitlines())
        return int(values["X"]), int(values["Y"])

    def click(self, window, x, y):
        left, top = self.geometry(window)
        self.x("mousemove", "--sync", str(left + x), str(top + y), "click", "1")

    def key(self, *keys, window=None):
        self.x("windowfocus", "--sync", window or self.window)
        self.x("key", "--delay", "30", *keys)

    def type(self, text):
        self.x("type", "--delay", "30", text)

    def open_network_dialog(self, player):
        self.click(self.window, 24, 8)  # the Game menu
        time.sleep(0.5)
        self.x("key", "Up", "Up", "Return")  # Network Game..., the last but one
        dialog = wait_for(lambda: self.find("Network Game"), 10, "the Network Game dialog")
        self.click(dialog, 300, 31)  # the name
        self.x("key", "ctrl+a")
        self.type(player)
        return dialog

    def type_port(self, dialog, port):
        self.click(dialog, 260, 227)
        self.x("key", "ctrl+a")
        self.type(str(port))
        self.key("Return", window=dialog)

    def host(self, player, difficulty, level, port):
        dialog = self.open_network_dialog(player)
        self.click(dialog, 300, 125)  # the level list
        self.x("key", "Home", *(["Down"] * level), "Return")
        self.click(dialog, 300, 97)  # the difficulty list
        self.x("key", "Home", *(["Down"] * difficulty), "Return")
        self.type_port(dialog, port)

    def join(self, player, port):
        dialog = self.open_network_dialog(player)
        self.click(dialog, 34, 152)  # Join a game
        self.click(dialog, 300, 189)  # the address
        self.type("127.0.0.1")
        self.type_port(dialog, port)

    def shot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        ppm = path + ".ppm"
        subprocess.run(["convert", path, ppm], check=True)
        return read_ppm(ppm)

    def quit(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGCONT)
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.server.terminate()
        self.server.wait()


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def differing(a, b, masks=()):
    """Pixels that differ between two pictures of one size, outside the mask rectangles."""
    (w, h, pa), (w2, h2, pb) = a, b
    assert (w, h) == (w2, h2)
    count = 0
    for y in range(h):
        row = y * w * 3
        if pa[row:row + w * 3] == pb[row:row + w * 3]:
            continue
        for x in range(w):
            i = row + x * 3
            if pa[i:i + 3] != pb[i:i + 3] and not any(mx <= x < mx + mw and my <= y < my + mh
                                                        for mx, my, mw, mh in masks):
                count += 1
    return count


def changed_box(a, b):
    """The rectangle (x0, y0, x1, y1) where two pictures differ, or None."""
    w, h, pa = a
    pb = b[2]
    box = None
    for y in range(h):
        row = y * w * 3
        if pa[row:row + w * 3] == pb[row:row + w * 3]:
            continue
        xs = [x for x in range(w) if pa[row + x * 3:row + x * 3 + 3] != pb[row + x * 3:row + x * 3 + 3]]
        x0, x1 = xs[0], xs[-1]
        box = (x0, y, x1, y) if box is None else (min(box[0], x0), box[1], max(box[2], x1), y)
    return box


def film_key(side, well, key, folder):
    """Films side's own well while key goes down; the ms from the key to the first picture
    where the pair stands a column over (a change more than a cell wide: a pair that
    stands upright, as it comes in, falls within one column), or None."""
    os.makedirs(folder)
    x, y, w, h = well
    camera = subprocess.Popen([sys.executable, os.path.join(HERE, "film.py"), side.display, str(x), str(y),
                               str(w), str(h), "900", folder])
    wait_for(lambda: os.path.exists(os.path.join(folder, "filming")), 10, "the camera")
    time.sleep(0.25)
    side.x("windowfocus", "--sync", side.window)
    down = time.time() * 1000
    side.x("key", key)
    camera.wait(60)
    frames = sorted((int(f[:-4]), os.path.join(folder, f)) for f in os.listdir(folder) if f.endswith(".ppm"))
    before = [p for at, p in frames if at <= down]
    after = [(at, p) for at, p in frames if at > down]
    if not before:
        return None
    last = read_ppm(before[-1])
    for at, path in after:
        picture = read_ppm(path)
        box = changed_box(last, picture)
        if box is None:
            continue
        if box[2] - box[0] > CELL + CELL // 4:
            return at - down
        last = picture  # the pair fell a row: from here on against the new picture
    print(f"  {side.name}: no move seen in {len(after)} pictures after the key", flush=True)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", default="build/game")
    parser.add_argument("--relay", default="build/tools/glintrow-relay")
    parser.add_argument("--out", default="net_windows")
    parser.add_argument("--rtt", type=int, default=80)
    parser.add_argument("--jitter", type=int, default=10)
    parser.add_argument("--loss", type=float, default=0.03)
    parser.add_argument("--seed", type=int, default=5)
    parser.add_argument("--films", type=int, default=5, help="keys filmed on each side")
    parser.add_argument("--stall", type=float, default=10)
    parser.add_argument("--level", type=int, default=3, help="start level's index in the dialog")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    failures = []
    sides = []
    relay = None
    with tempfile.TemporaryDirectory() as scratch:
        try:
            host = Side("host", args.game, scratch, {"GLINTROW_LISTEN_ADDRESS": "127.0.0.1"})
            sides.append(host)
            guest = Side("guest", args.game, scratch)
            sides.append(guest)
            port = free_port()
            host.host("Ann", 1, args.level, port)
            relay = subprocess.Popen([args.relay, str(port), "--delay", str(args.rtt // 2), "--jitter",
                                      str(args.jitter), "--loss", str(args.loss), "--seconds", "1200"],
                                     stdout=subprocess.PIPE, text=True)
            relay_port = int(relay.stdout.readline().split()[1])
            guest.join("Bob", relay_port)
            wait_for(lambda: not host.find("Network Game") and not guest.find("Network Game"), 30,
                     "the network game to begin")
            print(f"playing through the relay on port {relay_port} -> {port}: rtt {args.rtt} ms, "
                  f"jitter {args.jitter} ms, loss {args.loss}", flush=True)

            # Where the wells stand on each screen (no window manager: each window stays
            # where it put itself).
            wells = []
            for side, p in ((host, 0), (guest, 1)):
                left, top = side.geometry(side.window)
                wells.append((left + WELL_X[p], top + WELL_Y, WELL_W, WELL_H))
            latencies = {"host": [], "guest": []}
            for n in range(args.films):
                for side, p in ((host, 0), (guest, 1)):
                    key = ["Left", "Right"][n % 2]
                    ms = film_key(side, wells[p], key, os.path.join(scratch, f"film-{side.name}-{n}"))
                    if ms is not None:
                        latencies[side.name].append(ms)
                    # On to another column, as a player would, so the pairs do not pile
                    # up in the middle while the films take their time.
                    side.x("key", "--delay", "40", *([rng.choice(["Left", "Right"])] * rng.randint(1, 4)))
                    time.sleep(rng.uniform(0.05, 0.4))
            for name, values in latencies.items():
                if values:
                    med = statistics.median(values)
                    print(f"key to own pair moved, {name}: median {med:.0f} ms ({med / TICK_MS:.1f} ticks), "
                          f"all {[round(v) for v in values]} ms", flush=True)
                else:
                    failures.append(f"no filmed key moved {name}'s pair")

            # The guest stops; the host waits and says for whom.
            origin = host.geometry(host.window)
            first = host.shot(os.path.join(scratch, "before-stall.png"))
            time.sleep(1)
            if differing(first, host.shot(os.path.join(scratch, "before-stall-2.png"))) == 0:
                raise RuntimeError("the game stood still (or ended) before the stall: film fewer keys "
                                   "(--films) or start at a slower level (--level)")
            caption_before = caption_pixels(first, origin)
            os.kill(guest.process.pid, signal.SIGSTOP)
            stopped = time.monotonic()
            time.sleep(2)
            during = host.shot(os.path.join(args.out, "host-during-stall.png"))
            caption = caption_pixels(during, origin)
            time.sleep(max(0, args.stall - 3))
            still = host.shot(os.path.join(args.out, "host-late-in-stall.png"))
            waited = differing(during, still)
            caption_late = caption_pixels(still, origin)
            time.sleep(max(0, args.stall - (time.monotonic() - stopped)))
            os.kill(guest.process.pid, signal.SIGCONT)
            print(f"guest stopped for {time.monotonic() - stopped:.1f} s; the host's wells changed by {waited} "
                  f"pixels from 2 s to {args.stall - 1:.0f} s; caption pixels across the middle of the wells "
                  f"(left, right): {caption_before} before, {caption} at 2 s, {caption_late} at "
                  f"{args.stall - 1:.0f} s (host-during-stall.png shows it)", flush=True)
            if waited != 0:
                failures.append("the host's game went on while the guest was stopped")
            if min(caption) < 50 or min(caption_late) < 50 or max(caption_before) > 0:
                failures.append("no \"Waiting for Bob...\" over the host's wells during the stall")

            # Keys on both sides at random moments until a well fills.
            resumed = host.shot(os.path.join(args.out, "host-after-stall-0.png"))
            end = time.monotonic() + 600
            moved_after = None
            keys = ["Left", "Right", "Up", "Down", "Down", "Down"]
            # A network game ends with the result over both wells and no box: it is
            # over once neither screen changes for a few seconds of keys.
            still_since = time.monotonic()
            shots = [None, None]
            while time.monotonic() < end:
                for _ in range(12):
                    side = rng.choice(sides)
                    side.x("windowfocus", side.window)
                    side.x("key", rng.choice(keys))
                    time.sleep(rng.choice([0.03, 0.08, 0.15, 0.3]))
                now = [side.shot(os.path.join(scratch, side.name + "-now.png")) for side in sides]
                if moved_after is None:
                    moved_after = differing(resumed, now[0])
                if now != shots:
                    shots = now
                    still_since = time.monotonic()
                elif time.monotonic() - still_since > 4:
                    break
            else:
                failures.append("no well filled in 10 minutes")
            print(f"after the stall the host's screen changed by {moved_after} pixels: the game went on",
                  flush=True)
            if not moved_after:
                failures.append("the game did not go on after the stall")
            last = [side.shot(os.path.join(args.out, side.name + "-last.png")) for side in sides]
            everywhere = differing(*last)
            left, top = host.geometry(host.window)
            if (left, top) != guest.geometry(guest.window):
                failures.append("the two windows stand in different places: the frames do not line up")
            masks = [(left + x, top + y, w, h) for x, y, w, h in RESULT_LABELS]
            outside = differing(*last, masks=masks)
            print(f"last frames: {everywhere} pixels differ in all, {outside} outside the result labels",
                  flush=True)
            if outside:
                failures.append(f"the last frames differ in {outside} pixels")
        except Exception:
            for side in sides:
                if side.server.poll() is None:
                    subprocess.run(["import", "-window", "root", os.path.join(args.out, side.name + "-failure.png")],
                                   env=side.env, check=False)
            raise
        finally:
            for side in sides:
                side.quit()
            if relay:
                relay.terminate()
                print("relay:", relay.communicate(timeout=10)[0].strip())
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)


# The wells in the window: from its top left corner, below the menu bar.
WELL_X = (106, 310)
WELL_Y = 28
WELL_W = 192
WELL_H = 432
CELL = 24
# The result labels over the wells ("You Win!" here, "<name> Wins!" there): from where
# each begins to its well's right edge.
RESULT_LABELS = [(148, 130, 150, 38), (352, 130, 150, 38)]
# Across the middle of each well, where "Waiting for <name>..." stands.
CAPTION_ROWS = (210, 250)


def caption_pixels(picture, origin):
    """Pixels in the captions' colour across the middle of each well."""
    w, _, data = picture
    counts = []
    for p in (0, 1):
        n = 0
        for y in range(origin[1] + CAPTION_ROWS[0], origin[1] + CAPTION_ROWS[1]):
            for x in range(origin[0] + WELL_X[p], origin[0] + WELL_X[p] + WELL_W):
                i = (y * w + x) * 3
                n += data[i:i + 3] == b"\x00\xff\xff"
        counts.append(n)
    return counts

if __name__ == "__main__":
    main()
