# Shared settings of the project's scripts; sourced, never run.
CORVIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORVIX_BUILD="${CORVIX_BUILD:-$CORVIX_ROOT/build}"
# Always the project's own prefix: setup may rebuild it from scratch.
export WINEPREFIX="$CORVIX_BUILD/wineprefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
export WINEARCH=win64
export CCACHE_DIR="${CCACHE_DIR:-$CORVIX_ROOT/.ccache}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
CORVIX_JOBS="${CORVIX_JOBS:-$(nproc)}"
