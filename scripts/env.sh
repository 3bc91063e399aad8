# Shared settings of the project's scripts; sourced, never run.
CORVIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORVIX_BUILD="${CORVIX_BUILD:-$CORVIX_ROOT/build}"
# Wine's display driver: "null" (windows are real, nothing is drawn) for the
# tests and headless runs; "x11" only for a run on a desktop (scripts/run
# chooses). Each driver has a prefix of its own, so a run on the desktop never
# changes the prefix the tests use.
export CORVIX_WINE_DRIVER="${CORVIX_WINE_DRIVER:-null}"
case "$CORVIX_WINE_DRIVER" in
  null) corvix_prefix_name=wineprefix ;;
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
