#!/usr/bin/env python3
"""Plays games in the real window under a virtual X server, pressing keys at random
moments (clear animations included) as a player would, and keeps each game's replay.

    tools/replays/record_corpus.py GAME_FOLDER OUT_FOLDER [NAME ...]

GAME_FOLDER is the built game (build/game); it is copied to a scratch folder, so the
replays and scores written there never touch it. Each game of the table below that is
named (all when none are) lands in OUT_FOLDER as NAME.glreplay. A game that should end
in a full well is played until it does (bounded); the others are stopped after their
time. With --watch-back, every game is also watched back from the Replays dialog and
for a game that ended in a full well, the wells' last frame is compared with the played one's, pixel for pixel.

Needs Xvfb, xdotool and ImageMagick (tools for looking; not part of the game's set-up).
"""
import argparse
import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import time

TITLE = "Glintrow 2.0"
# What a player presses: the first player's arrows, the second's W A S D.
KEYS = [["Left", "Right", "Up", "Down", "Down"], ["a", "d", "w", "s", "s"]]


class Game:
    def __init__(self, name, mode, difficulty, level, seconds, seed, pause=False, until_over=False,
                 drop_bias=0.2):
        self.name = name
        self.mode = mode              # 0 single player, 1 two players
        self.difficulty = difficulty  # index in the Start dialog's list
        self.level = level            # index in the Start dialog's list
        self.seconds = seconds
        self.seed = seed
        self.pause = pause
        self.until_over = until_over
        self.drop_bias = drop_bias    # the share of extra drops: more of them fill a well sooner


# A dozen games: both modes, every difficulty, fast and slow levels, pauses, full wells.
GAMES = [
    Game("single-easy-level1", 0, 0, 0, 60, 11),
    Game("single-easy-level4-pause", 0, 0, 3, 50, 12, pause=True),
    Game("single-normal-level1", 0, 1, 0, 70, 13),
    Game("single-normal-level6-over", 0, 1, 5, 120, 14, until_over=True, drop_bias=0.3),
    Game("single-hard-level1", 0, 2, 0, 90, 15),
    Game("single-hard-level3-over", 0, 2, 2, 150, 16, until_over=True),
    Game("single-hard-level8-pause", 0, 2, 7, 60, 17, pause=True),
    Game("two-player-level1", 1, 0, 0, 60, 21),
    Game("two-player-level3-pause", 1, 0, 2, 60, 22, pause=True),
    Game("two-player-level5-over", 1, 0, 4, 120, 23, until_over=True, drop_bias=0.3),
    Game("two-player-level9-over", 1, 0, 8, 120, 24, until_over=True, drop_bias=0.4),
]


def run(*args, check=True):
    return subprocess.run(args, check=check, capture_output=True, text=True).stdout.strip()


def start_xvfb(screen):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen],
                              pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number
    return server


def wait_for(test, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


def find_window(name):
    out = run("xdotool", "search", "--onlyvisible", "--name", "^" + name + "$", check=False)
    return out.split()[0] if out else None


def key(*keys, window=None):
    if window:
        run("xdotool", "windowfocus", "--sync", window, check=False)
    run("xdotool", "key", "--delay", "30", *keys, check=False)


def geometry(window):
    out = run("xdotool", "getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.splitlines())
    return int(values["X"]), int(values["Y"])


def click(window, x, y):
    left, top = geometry(window)
    run("xdotool", "mousemove", "--sync", str(left + x), str(top + y), "click", "1")


class Player:
    """One copy of the game in its own scratch folder, driven by keys."""

    def __init__(self, game_folder, scratch, left=0):
        self.folder = os.path.join(scratch, "game")
        # Without what earlier runs left beside the game: their replays and scores.
        shutil.copytree(game_folder, self.folder, symlinks=True,
                        ignore=shutil.ignore_patterns("replays", "SCORE.DAT"))
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", HOME=os.path.join(scratch, "home"))
        os.makedirs(env["HOME"], exist_ok=True)
        self.process = subprocess.Popen([os.path.join(self.folder, "glintrow")], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_for(lambda: self.find(), 30, "the game's window")
        # The window places itself as it comes up: moved until it stays.
        def placed():
            run("xdotool", "windowmove", self.window, str(left), "0", check=False)
            time.sleep(0.3)
            return geometry(self.window) == (left, 0)
        wait_for(placed, 20, "the window to move")

    def find(self, title=TITLE):
        out = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                  "^" + title + "$", check=False)
        return out.split()[0] if out else None

    def open_network_dialog(self, name):
        run("xdotool", "windowfocus", "--sync", self.window, check=False)
        click(self.window, 24, 8)  # the Game menu
        time.sleep(0.5)
        key("Up", "Up", "Return")  # Network Game..., the last but one
        dialog = wait_for(lambda: self.find("Network Game"), 10, "the Network Game dialog")
        click(dialog, 300, 31)  # the name
        key("ctrl+a")
        run("xdotool", "type", "--delay", "30", name, check=False)
        return dialog

    def host_network_game(self, game, port):
        dialog = self.open_network_dialog("Ann")
        click(dialog, 300, 125)  # the level list
        key("Home", *(["Down"] * game.level), "Return")
        click(dialog, 300, 97)  # the difficulty list
        key("Home", *(["Down"] * game.difficulty), "Return")
        self.type_port(dialog, port)

    def join_network_game(self, port):
        dialog = self.open_network_dialog("Bob")
        click(dialog, 34, 152)  # Join a game
        click(dialog, 300, 189)  # the address
        run("xdotool", "type", "--delay", "30", "127.0.0.1", check=False)
        self.type_port(dialog, port)

    def type_port(self, dialog, port):
        click(dialog, 260, 227)
        key("ctrl+a")
        run("xdotool", "type", "--delay", "30", str(port), check=False)
        key("Return", window=dialog)

    def replays(self):
        folder = os.path.join(self.folder, "replays")
        if not os.path.isdir(folder):
            return []
        return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".glreplay"))

    def start(self, game):
        key("F2", window=self.window)
        dialog = wait_for(lambda: find_window("Start Game"), 10, "the Start Game dialog")
        # Start is focused: back to the mode, difficulty and level lists.
        keys = ["shift+Tab"] * 3 + ["Home"] + ["Down"] * game.mode
        keys += ["Tab", "Home"] + ["Down"] * game.difficulty
        keys += ["Tab", "Home"] + ["Down"] * game.level + ["Tab", "Return"]
        key(*keys, window=dialog)
        wait_for(lambda: not find_window("Start Game"), 10, "the game to start")
        run("xdotool", "windowfocus", "--sync", self.window, check=False)

    # Answers whatever box the game put up (Game Over, Congratulations and its name,
    # the Top 10); true when one was up.
    def answer_boxes(self):
        for title in ("Congratulations!", "Game Over", "Top 10"):
            box = find_window(title)
            if box:
                if title == "Congratulations!":
                    key("ctrl+a", window=box)
                    run("xdotool", "type", "--delay", "30", "Tester", check=False)
                key("Return", window=box)
                run("xdotool", "windowfocus", "--sync", self.window, check=False)
                return True
        return False

    def play(self, game):
        rng = random.Random(game.seed)
        self.start(game)
        paused_at = game.seconds * rng.uniform(0.3, 0.6) if game.pause else None
        end = time.monotonic() + (game.seconds if not game.until_over else 600)
        begun = time.monotonic()
        saved = len(self.replays())
        while time.monotonic() < end:
            if len(self.replays()) > saved:
                break  # the game ended and its replay is kept
            if self.answer_boxes():
                continue
            if paused_at is not None and time.monotonic() - begun > paused_at:
                key("F4")
                time.sleep(rng.uniform(1.0, 3.0))
                key("F4")
                paused_at = None
            players = [0, 1] if game.mode == 1 else [0]
            side = KEYS[rng.choice(players)]
            pressed = "Down" if side is KEYS[0] else "s"
            key(pressed if rng.random() < game.drop_bias else rng.choice(side))
            # Most keys close together, now and then a pause for thought.
            time.sleep(rng.choice([0.03, 0.08, 0.15, 0.3, 0.6]))
        if len(self.replays()) == saved:
            if game.until_over:
                raise RuntimeError(game.name + ": no well filled in time")
            key("F3", window=self.window)
        wait_for(lambda: self.answer_boxes() or len(self.replays()) > saved, 30, "the replay")
        # The last boxes (the Top 10) go before the last frame is taken.
        for _ in range(20):
            if not self.answer_boxes():
                break
            time.sleep(0.5)
        return self.replays()[-1], time.monotonic() - begun

    def wells(self, path):
        """The wells and side columns as they stand, without the menu bar or the window frame."""
        run("import", "-window", self.window, path)
        cropped = path + ".wells.png"
        run("convert", path, "-crop", "608x454+0+18", "+repage", cropped)
        return cropped

    def watch_newest(self):
        """Watches the newest kept game from the Replays dialog to its end, at 8x."""
        run("xdotool", "windowfocus", "--sync", self.window, check=False)
        click(self.window, 24, 8)  # the Game menu
        time.sleep(0.5)
        key("Up", "Return")  # its last item: Replays...
        dialog = wait_for(lambda: find_window("Replays"), 10, "the Replays dialog")
        key("Return", window=dialog)  # the newest game is chosen; Watch is the default
        wait_for(lambda: not find_window("Replays"), 10, "watching to begin")
        key("Up", "Up", "Up", window=self.window)  # 8x

    def quit(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def free_port():
    # Asked of the system, then let go for the host to take: loopback only.
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


NETWORK = Game("network-normal-level2", 0, 1, 1, 90, 31)


def play_network(game_folder, scratch, game, out_folder):
    """Two copies side by side, one hosting and one joining over loopback; both press
    keys, the host stops the game after its time. The host's replay is kept."""
    rng = random.Random(game.seed)
    host = Player(game_folder, os.path.join(scratch, "host"), 0)
    guest = Player(game_folder, os.path.join(scratch, "guest"), 640)
    try:
        port = free_port()
        host.host_network_game(game, port)
        wait_for(lambda: host.find("Network Game"), 10, "the host to wait")
        guest.join_network_game(port)
        wait_for(lambda: not host.find("Network Game") and not guest.find("Network Game"), 30,
                 "the network game to begin")
        end = time.monotonic() + game.seconds
        while time.monotonic() < end and not host.replays():
            for side in (host, guest):
                side.answer_boxes()
            side = rng.choice([host, guest])
            key(rng.choice(KEYS[0]), window=side.window)
            time.sleep(rng.choice([0.03, 0.08, 0.15, 0.3]))
        if not host.replays():
            key("F3", window=host.window)
        wait_for(lambda: host.answer_boxes() or guest.answer_boxes() or host.replays(), 30, "the replay")
        return host.replays()[-1]
    except Exception:
        run("import", "-window", "root", os.path.join(out_folder, "network-failure.png"), check=False)
        raise
    finally:
        guest.quit()
        host.quit()


def compare(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return int(float(out.stderr.split()[0] or "-1"))


def record(args, games, network):
    """Plays and keeps every game; returns how many were watched back differently."""
    failures = 0
    for game in games:
        with tempfile.TemporaryDirectory() as scratch:
            player = Player(args.game_folder, scratch)
            try:
                kept, seconds = player.play(game)
                shutil.copyfile(kept, os.path.join(args.out_folder, game.name + ".glreplay"))
                print(game.name, os.path.getsize(kept), "bytes", flush=True)
                # A stopped game's wells are cleared by the stop: only a game that
                # ended in a full well leaves its last frame standing.
                if args.watch_back and game.until_over:
                    failures += watch_back(player, game, seconds, scratch, args.out_folder)
            finally:
                player.quit()
    if network:
        with tempfile.TemporaryDirectory() as scratch:
            kept = play_network(args.game_folder, scratch, NETWORK, args.out_folder)
            shutil.copyfile(kept, os.path.join(args.out_folder, NETWORK.name + ".glreplay"))
            print(NETWORK.name, os.path.getsize(kept), "bytes", flush=True)
    return failures


def watch_back(player, game, seconds, scratch, out_folder):
    played = player.wells(os.path.join(scratch, "played.png"))
    player.watch_newest()
    # 8x, and time to spare on a loaded machine; Esc then takes the caption away and
    # leaves the last frame in the wells.
    time.sleep(3 + seconds / 4)
    key("Escape", window=player.window)
    time.sleep(0.5)
    watched = player.wells(os.path.join(scratch, "watched.png"))
    differing = compare(played, watched)
    print("  watched back:", differing, "pixels differ", flush=True)
    if differing == 0:
        return 0
    for shot, what in ((played, "played"), (watched, "watched")):
        shutil.copyfile(shot, os.path.join(out_folder, game.name + "." + what + ".png"))
    return 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game_folder")
    parser.add_argument("out_folder")
    parser.add_argument("names", nargs="*")
    parser.add_argument("--watch-back", action="store_true")
    args = parser.parse_args()
    games = [g for g in GAMES if not args.names or g.name in args.names]
    network = not args.names or NETWORK.name in args.names
    os.makedirs(args.out_folder, exist_ok=True)
    server = start_xvfb("1280x1024x24" if network else "1024x768x24")
    try:
        failures = record(args, games, network)
    except Exception:
        # What the screen showed when it went wrong.
        run("import", "-window", "root", os.path.join(args.out_folder, "failure.png"), check=False)
        raise
    finally:
        server.terminate()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
