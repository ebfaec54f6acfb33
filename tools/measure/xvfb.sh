# Sourced by the measuring scripts: start_xvfb starts a virtual X server on a display
# number the server picks itself (-displayfd), so two runs, or other people's
# displays on a shared machine, never collide. It sets $xvfb to the server's pid and
# exports DISPLAY once the server takes clients (it writes the number only then).
start_xvfb() {
  number_file=$(mktemp)
  # A black root (-br): the start-up measure tells the first painted pixels by it.
  Xvfb -displayfd 3 -br -screen 0 "${1:-1024x768x24}" 3>"$number_file" >/dev/null 2>&1 &
  xvfb=$!
  i=0
  # The number ends with a newline; up to 20 s on a loaded machine.
  while [ "$(wc -l <"$number_file")" -lt 1 ] && [ $i -lt 400 ]; do
    if ! kill -0 "$xvfb" 2>/dev/null; then break; fi
    sleep 0.05
    i=$((i + 1))
  done
  number=$(head -n 1 "$number_file")
  rm -f "$number_file"
  if [ -z "$number" ]; then
    kill "$xvfb" 2>/dev/null || true
    echo "Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$number"
}
