# Shared by the real-window tests (sourced): the run moves onto a virtual screen, and the files of the
# program's data folder that a run changes are put back after it.

# in_xvfb SCRIPT ARGS...: runs the script again inside xvfb-run, unless it runs there already.
in_xvfb() {
  if [ -z "${TAVRINE_IN_XVFB:-}" ]; then
    export TAVRINE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1400x900x24" "$@"
  fi
}

# need_tools TOOL...: ends the test when one of the tools is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
  done
}

# keep_data_files TAVRINE NAME: makes the work folder $work (/tmp/tavrine_real_NAME_XXXXXX) and keeps
# there the program's settings $ini and log file $log, which restore_files puts back.
keep_data_files() {
  work=$(mktemp -d "/tmp/tavrine_real_$2_XXXXXX")
  ini="$(dirname "$1")/Data/Tavrine.ini"
  log="$(dirname "$1")/Data/Tavrine.log"
  keep_files "$work" "$ini" "$log"
}

# keep_files WORK FILE...: copies the existing files into the folder WORK.
keep_files() {
  local work=$1; shift
  local f
  for f in "$@"; do
    [ -f "$f" ] && cp -p "$f" "$work/saved.$(basename "$f")"
  done
  return 0
}

# restore_files WORK FILE...: puts the kept files back and removes those that did not exist before.
restore_files() {
  local work=$1; shift
  local f
  for f in "$@"; do
    if [ -f "$work/saved.$(basename "$f")" ]; then cp -p "$work/saved.$(basename "$f")" "$f"; else rm -f "$f"; fi
  done
}

# wait_for SECONDS COMMAND...: polls the command twice a second until it succeeds (0) or the time is up
# (1); between polls it calls the script's own `alive`, which ends the test when the program has ended.
wait_for() {
  local limit=$1; shift
  local start=$SECONDS
  until "$@"; do
    alive
    [ $((SECONDS - start)) -lt "$limit" ] || return 1
    sleep 0.5
  done
}

# view_origin CHECK_REPORT: the view's top-left corner on the screen ("X Y") as the checker found it.
view_origin() {
  sed -n 's/^view: board grid found, view at (\(-*[0-9]*\), \(-*[0-9]*\)).*/\1 \2/p' "$1"
}
