# Shared settings of the project's scripts; sourced, never run.
CORVIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORVIX_BUILD="${CORVIX_BUILD:-$CORVIX_ROOT/build}"
# Wine's display driver: "null" (windows are real, nothing is drawn) for the
# tests and headless runs; "x11" only for a run on a desktop (scripts/run
# chooses). Each driver has a prefix of its own, and a headless run
# (CORVIX_RUN_PREFIX=1, which scripts/run sets) has one apart from the tests':
# nothing a user's run keeps or leaves running reaches a test.
export CORVIX_WINE_DRIVER="${CORVIX_WINE_DRIVER:-null}"
case "$CORVIX_WINE_DRIVER" in
  null) corvix_prefix_name=wineprefix${CORVIX_RUN_PREFIX:+-run} ;;
  x11) corvix_prefix_name=wineprefix-x11 ;;
  *) echo "CORVIX_WINE_DRIVER must be null or x11, not '$CORVIX_WINE_DRIVER'" >&2; return 1 ;;
esac
# Always the project's own prefix: setup may rebuild it from scratch.
export WINEPREFIX="$CORVIX_BUILD/$corvix_prefix_name"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
export WINEARCH=win64
# One compiler cache for every clone of the project: it lives outside the clone,
# and paths under the clone are hashed relative to it, so a fresh clone (CI's)
# reuses what a developer's build in another folder compiled.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvix-ccache}"
export CCACHE_BASEDIR="$CORVIX_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
export CCACHE_SLOPPINESS="time_macros,include_file_mtime,include_file_ctime"
CORVIX_JOBS="${CORVIX_JOBS:-$(nproc)}"

# The driver for a run: X11 when there is a desktop to draw on (an X display,
# or a Wayland one, whose X server Wine reaches), else the null driver.
corvix_run_driver() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then echo x11; else echo null; fi
}

# Windows programs of this prefix, one "number program" a line, Wine's own
# services included: the processes whose environment names the prefix and
# whose program (a Windows path, or the Linux path it was started by) is an .exe.
corvix_prefix_programs() {
  local environ pid program
  # One grep for every process: a pass with a command or two per process takes
  # seconds on a machine that runs many.
  for environ in $(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null); do
    pid="${environ#/proc/}"
    pid="${pid%/environ}"
    program=
    { IFS= read -r -d '' program <"/proc/$pid/cmdline"; } 2>/dev/null
    case "${program,,}" in *.exe) echo "$pid $program" ;; esac
  done
  return 0
}

# The studios running in this prefix, by process number.
corvix_prefix_studios() {
  corvix_prefix_programs | grep -iE '[ /\\]corvixmavren\.exe$' | cut -d' ' -f1 || true
}

# A studio that was killed leaves its registration as the server of its class
# with Wine's COM service (Windows drops it with the process), and every later
# client's CreateObject then fails. With no studio running in this prefix the
# service serves nobody, so it is ended; COM starts a fresh one for the next
# client. CORVIX_KEEP_COM_SERVICE set keeps it (the tests run many programs
# side by side in one prefix: one's start must not cut another's COM call).
corvix_end_stale_com() {
  [ -z "${CORVIX_KEEP_COM_SERVICE:-}" ] || return 0
  [ -z "$(corvix_prefix_studios)" ] || return 0
  corvix_prefix_programs | grep -iE '^[0-9]+ [a-z]:\\windows\\system32\\rpcss\.exe$' | cut -d' ' -f1 |
    xargs -r kill -KILL 2>/dev/null || true
}

# Installs the Debian packages named that are missing, once; prints what it installs.
corvix_install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "setup: installing ${missing[*]}"
  local sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
