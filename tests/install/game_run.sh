# Shared by the install tests: start a game, wait until it is up, close it as a logout would.
# Sourced; needs $tmp (a scratch folder removed by the caller).

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# run_and_close GAME [VAR=value...]: starts GAME offscreen from an empty current folder with the
# given environment, waits (bounded) until it handles SIGTERM -- which it arranges only once its
# window is built, so a start-up error box (a file not found) keeps it from ever getting there --
# then sends SIGTERM, which closes the window as its close box does (saving the settings), and
# checks that the game ends normally.
run_and_close() {
  game=$1
  shift
  mkdir -p "$tmp/cwd"
  (cd "$tmp/cwd" && exec env QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$@" "$game") \
    >"$tmp/game.log" 2>&1 &
  pid=$!
  ready=""
  i=0
  while [ $i -lt 1200 ]; do  # up to 120 s on a loaded machine
    caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$caught" ] || break  # the game has ended already
    if [ $(( 0x$caught & 0x4000 )) -ne 0 ]; then ready=1; break; fi
    sleep 0.1
    i=$((i + 1))
  done
  if [ -z "$ready" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    cat "$tmp/game.log" >&2
    fail "the game did not come up (ended early, or a start-up error box is waiting)"
  fi
  kill -TERM "$pid"
  i=0
  while kill -0 "$pid" 2>/dev/null && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    fail "the game did not end after SIGTERM (an error box may be up)"
  fi
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || { cat "$tmp/game.log" >&2; fail "the game ended with status $rc"; }
}
