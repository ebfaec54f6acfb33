# Sourced by the measuring scripts: a process's CPU and memory from /proc, and the keys a
# measured game gets.
# ticks PID: the CPU time the process's threads have used, user and system, in
# nanoseconds (the scheduler's own count; /proc/PID/stat gives only 10 ms steps, a
# twentieth of a game's 20 s at 1 %). A thread that ends between two readings takes
# its time with it: the games measured here keep theirs.
ticks() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%.0f", ns}'; }
# coarse_ticks PID: the CPU time of the whole process, ended threads' too, in nanoseconds but
# counted in 10 ms steps.
coarse_ticks() { awk -v hz="$(getconf CLK_TCK)" '{printf "%.0f", ($14 + $15) * 1e9 / hz}' "/proc/$1/stat"; }
# share NANOSECONDS SECONDS: CPU time over seconds as a percent of one core.
share() { awk -v t="$1" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / 1e9 / s }'; }
# resident PID: its resident memory now.
resident() { awk '/^VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$1/status"; }
# press_keys SECONDS: a key every half second to the focused window (Left, Up, Right, Up).
press_keys() {
  keys_i=0
  while [ $keys_i -lt $(($1 * 2)) ]; do
    case $((keys_i % 4)) in 0) keys_k=Left ;; 1) keys_k=Up ;; 2) keys_k=Right ;; *) keys_k=Up ;; esac
    xdotool key "$keys_k"
    sleep 0.5
    keys_i=$((keys_i + 1))
  done
}
# play_and_measure PID X_PID SECONDS: keys for the seconds (press_keys), then the CPU the
# process and the X server used meanwhile, and the process's resident memory, on one line.
play_and_measure() {
  measure_coarse_before=$(coarse_ticks "$1")
  measure_before=$(ticks "$1")
  measure_x_before=$(ticks "$2")
  press_keys "$3"
  measure_after=$(ticks "$1")
  measure_x_after=$(ticks "$2")
  measure_coarse_after=$(coarse_ticks "$1")
  measure_ns=$((measure_after - measure_before))
  measure_coarse_ns=$((measure_coarse_after - measure_coarse_before))
  printf "game %6s %%   X server %6s %%   resident %s" \
    "$(share $measure_ns "$3")" "$(share $((measure_x_after - measure_x_before)) "$3")" "$(resident "$1")"
  # Threads that ended meanwhile are missing from the first figure: then say so, with the
  # whole process's coarser count beside it.
  if [ $((measure_coarse_ns - measure_ns)) -gt 30000000 ]; then
    printf "   (threads ended: the whole process %s %%)" "$(share $measure_coarse_ns "$3")"
  fi
}
# fresh_game FROM TO: a copy of the game folder FROM in TO with no SCORE.DAT or replays, so
# Sound and Music are both on as on a first start. The game saves its settings when it is
# told to end: a run that turned the music off would leave it off for the next one.
fresh_game() {
  mkdir -p "$2"
  [ -e "$2/glintrow" ] || cp -r "$1/." "$2/"
  rm -rf "$2/SCORE.DAT" "$2/replays"
}
