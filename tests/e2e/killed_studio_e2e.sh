#!/usr/bin/env bash
# End to end: a running studio is killed; the next client, run through
# scripts/wine-exec, creates its studio all the same (the killed one's
# registration with Wine's COM service is not left in its way).
# Usage: killed_studio_e2e.sh <project folder> <program>
set -uo pipefail
project="$1"
program="$2"
source "$project/scripts/env.sh"
work="$(mktemp -d)"
key='HKCU\Software\Tessaly\CorvixMavren'
# Waits up to two minutes for a condition.
wait_until() { local n; for n in $(seq 1200); do eval "$1" && return 0; sleep 0.1; done; return 1; }
cleanup() {
  corvix_prefix_studios | xargs -r kill -KILL 2>/dev/null
  timeout 120 wine "$program" /UnregServer </dev/null >/dev/null 2>&1
  timeout 60 wine reg delete "$key" /v Placements /f </dev/null >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

cat >"$work/create.js" <<'JS'
var step = "CreateObject", made = false;
try {
    var studio = new ActiveXObject("CorvixMavren.CorvixMavren");
    step = "visible";
    WScript.Echo("visible=" + studio.Property("visible"));
    made = true;
} catch (e) {
    WScript.Echo(step + " failed: 0x" + (e.number >>> 0).toString(16));
}
studio = null;
CollectGarbage();
WScript.Quit(made ? 0 : 1);
JS

timeout 120 wine "$program" /RegServer </dev/null >/dev/null 2>&1
registered=$?
check "the program registers" '[ "$registered" -eq 0 ]'
# A user's studio offers its class objects to clients, as one a client made does.
wine "$program" no-htmlindex </dev/null >/dev/null 2>&1 &
check "a studio runs" 'wait_until "[ -n \"\$(corvix_prefix_studios)\" ]"'
killed="$(corvix_prefix_studios)"
kill -KILL $killed 2>/dev/null
check "the studio is killed" 'wait_until "[ -z \"\$(corvix_prefix_studios)\" ]"'

# As a user runs it: scripts/test keeps the COM service for its programs.
output="$(timeout 300 env -u CORVIX_KEEP_COM_SERVICE "$project/scripts/wine-exec" cscript //nologo "$(winepath -w "$work/create.js")" </dev/null 2>/dev/null)"
status=$?
echo "$output"
check "the next client, through the scripts, makes its studio" '[ "$status" -eq 0 ] && grep -q "^visible=0" <<<"$output"'
check "which ends when the client lets go" 'wait_until "[ -z \"\$(corvix_prefix_studios)\" ]"'

[ "$failures" -eq 0 ] && echo PASS || echo FAIL
[ "$failures" -eq 0 ]
