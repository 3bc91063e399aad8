# Shared settings of the project's scripts; sourced, never run.
CORVIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORVIX_BUILD="${CORVIX_BUILD:-$CORVIX_ROOT/build}"
# Always the project's own prefix: setup may rebuild it from scratch.
export WINEPREFIX="$CORVIX_BUILD/wineprefix"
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
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
CORVIX_JOBS="${CORVIX_JOBS:-$(nproc)}"
