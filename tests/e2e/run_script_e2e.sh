#!/usr/bin/env bash
# End to end: scripts/run picks Wine's display driver from the desktop it finds,
# in a prefix of the driver's own, and the prefix of the tests keeps the null
# driver whatever the desktop. The project's scripts run as they are, in a build
# folder of their own, with stand-ins for wine, cmake, ctest and the package tools on
# the PATH that write down what they were asked.
# Usage: run_script_e2e.sh <project folder>
set -uo pipefail
project="$1"
work="$(mktemp -d)"
# Studios left running by a failed check end with the test.
trap 'for pid in $(cat "$work/studios" 2>/dev/null); do kill "$pid" 2>/dev/null; done; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build"
touch "$work/build/CMakeCache.txt"
journal="$work/journal"

fake() { printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"; chmod +x "$work/bin/$1"; }
fake dpkg-query "echo \"dpkg-query \${@: -1}\" >>'$journal'; echo 'install ok installed'"
fake apt-get "echo \"apt-get \$*\" >>'$work/installed'; exit 1"
fake cmake "echo \"cmake \$*\" >>'$journal'"
fake ctest 'exit 0'
fake wineboot "echo \"\$WINEPREFIX wineboot \$*\" >>'$journal'"
fake wineserver "echo \"wineserver \$*\" >>'$work/wineserver'"
fake winepath 'echo "$2"'
# With STUDIO_STAYS set the studio runs until it is ended, under its Windows
# name, its process number written down.
fake wine "echo \"\$WINEPREFIX wine \$*\" >>'$journal'
[ \"\$*\" = 'cmd /c echo corvix-ok' ] && echo corvix-ok
case \"\$*\" in *CorvixMavren.exe*) [ -z \"\${STUDIO_STAYS:-}\" ] || { echo \$\$ >>'$work/studios'; exec -a 'Z:\\CorvixMavren.exe' sleep 300; } ;; esac
exit 0"

failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
# Runs the script with only the named display variables set.
run() {
  : >"$journal"
  env -u DISPLAY -u WAYLAND_DISPLAY -u CORVIX_WINE_DRIVER -u WINEPREFIX \
    PATH="$work/bin:$PATH" CORVIX_BUILD="$work/build" CORVIX_JOBS=1 "$@" >/dev/null 2>&1 </dev/null
}
program_prefix() { grep -F "wine $work/build/src/app/CorvixMavren.exe" "$journal" | cut -d' ' -f1; }
driver_of() { grep -F "$1 wine reg add HKCU\\Software\\Wine\\Drivers" "$journal" | sed 's/.* \/d \([^ ]*\) .*/\1/'; }

run "$project/scripts/run" no-htmlindex
check "headless: the studio runs in the headless run's own prefix" '[ "$(program_prefix)" = "$work/build/wineprefix-run" ]'
check "headless: that prefix has the null driver" '[ "$(driver_of "$work/build/wineprefix-run")" = null ]'
check "headless: nothing touches the tests' prefix" '! grep -q "^$work/build/wineprefix " "$journal"'
check "headless: no X11 driver packages are wanted" '! grep -q "^dpkg-query fonts-wine$" "$journal"'
check "the build is the run's own" 'grep -q "^cmake --build $work/build " "$journal"'
check "the words reach the program" 'grep -q "CorvixMavren.exe no-htmlindex$" "$journal"'

run DISPLAY=:7 "$project/scripts/run"
check "X display: the studio runs in the run's own prefix" '[ "$(program_prefix)" = "$work/build/wineprefix-x11" ]'
check "X display: that prefix has the X11 driver" '[ "$(driver_of "$work/build/wineprefix-x11")" = x11 ]'
check "X display: the X11 driver's packages and fonts are wanted" 'grep -q "^dpkg-query fonts-wine$" "$journal"'
check "X display: nothing touches the tests' prefix" '! grep -q "^$work/build/wineprefix " "$journal"'

rm -rf "$work/build/wineprefix-x11"
run WAYLAND_DISPLAY=wayland-0 "$project/scripts/run"
check "Wayland display: the X11 driver's prefix" '[ "$(program_prefix)" = "$work/build/wineprefix-x11" ]'

run DISPLAY=:7 "$project/scripts/wine-exec" test_core.exe
check "on a desktop the tests' programs keep the null driver's prefix" \
  'grep -q "^$work/build/wineprefix wine test_core.exe" "$journal"'

run DISPLAY=:7 CORVIX_WINE_DRIVER=x11 CORVIX_RUN_PREFIX=1 "$project/scripts/test"
check "the tests run in the null driver's prefix whatever the caller asks" \
  'grep -q "^$work/build/wineprefix wine wineboot" "$journal" && ! grep -q "wineprefix-x11\|wineprefix-run" "$journal"'

# Runs in one prefix: a studio's end ends only its run; a stopped run ends its
# studio, and the prefix's server only when no other studio uses it.
: >"$work/studios"
: >"$work/wineserver"
# Waits up to a minute for a condition (a loaded machine is slow to end programs).
wait_until() { local n; for n in $(seq 600); do eval "$1" && return 0; sleep 0.1; done; return 1; }
start_run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u CORVIX_WINE_DRIVER -u WINEPREFIX STUDIO_STAYS=1 \
    PATH="$work/bin:$PATH" CORVIX_BUILD="$work/build" CORVIX_JOBS=1 "$project/scripts/run" >/dev/null 2>&1 </dev/null &
}
# Starts a run and waits for its studio, the n-th.
studio_of_run() { start_run; run_pid=$!; wait_until "[ \$(wc -l <'$work/studios') -ge $1 ]"; studio=$(sed -n "$1p" "$work/studios"); }
studio_of_run 1; first_run=$run_pid first=$studio
studio_of_run 2; second_run=$run_pid second=$studio
check "each run started a studio of its own" '[ -n "$first" ] && [ -n "$second" ] && [ "$first" != "$second" ]'
kill "$second"
check "the second studio's end ends its run" 'wait_until "! kill -0 $second_run 2>/dev/null"'
studio_of_run 3; third_run=$run_pid third=$studio
kill "$third_run"
check "a stopped run ends its studio" 'wait_until "! kill -0 $third 2>/dev/null" && wait_until "! kill -0 $third_run 2>/dev/null"'
check "the first studio runs on" 'kill -0 "$first" 2>/dev/null && kill -0 "$first_run" 2>/dev/null'
check "no run ended the server while a studio used it" '! grep -q -- "-k" "$work/wineserver"'
kill "$first_run"
check "stopping the last run ends its studio" 'wait_until "! kill -0 $first 2>/dev/null"'
check "and then the prefix's server" 'wait_until "grep -q -- -k $work/wineserver"'

check "no package was installed" '[ ! -e "$work/installed" ]'
[ "$failures" -eq 0 ] && echo PASS || echo FAIL
[ "$failures" -eq 0 ]
