#!/usr/bin/env bash
# End to end: the README's first automation script, taken from the README as it
# is written and run as the README says, against the built program registered in
# the tests' prefix. From the clone's folder it saves the second scene with the
# picture, and the README's item lines set that picture's alpha in VBScript;
# from another folder it names the call that failed and ends with 1; beside a
# running studio on the same key its show is kept there as well, and the next
# start has it.
# Usage: readme_e2e.sh <project folder> <program>
set -uo pipefail
project="$1"
program="$2"
source "$project/scripts/env.sh"
work="$(mktemp -d)"
shows="$WINEPREFIX/drive_c/shows"
key='HKCU\Software\Tessaly\CorvixMavren'
# What a studio keeps under the default key when it ends.
forget_presentation() { timeout 60 wine reg delete "$key" /v Placements /f </dev/null >/dev/null 2>&1; }
# Shows kept aside on the key, by name: the key may hold some from other runs.
kept_copies() { timeout 60 wine reg query "$key" </dev/null 2>/dev/null | tr -d '\r' | grep -o "Placements (another studio's [^)]*)"; }
kept_copies >"$work/copies-before"
# The studios go, with their registrations in the COM service as a user's
# scripts/wine-exec ends it; the kept presentation, who saved it and the shows
# kept aside since the test began go, as the registration and the saved file do.
cleanup() {
  studios | xargs -r kill -KILL 2>/dev/null
  wait_until '[ -z "$(studios)" ]'
  (unset CORVIX_KEEP_COM_SERVICE; corvix_end_stale_com)
  timeout 120 wine "$program" /UnregServer </dev/null >/dev/null 2>&1
  local value
  { echo Placements; echo 'Placements saved by'; kept_copies | grep -vxF -f "$work/copies-before"; } |
    while IFS= read -r value; do
      timeout 60 wine reg delete "$key" /v "$value" /f </dev/null >/dev/null 2>&1
    done
  rm -rf "$work" "$shows"
}
trap cleanup EXIT

# Studios of the program still running in the prefix: the clients' and the
# one started as a user's scripts/run starts it (no other test runs meanwhile).
studios() { corvix_prefix_studios; }
# Waits up to a minute for a condition.
wait_until() { local n; for n in $(seq 600); do eval "$1" && return 0; sleep 0.1; done; return 1; }

failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

awk '/A first VBScript, `first.vbs`/ { found = 1; next }
     found && /^Run it from/ { exit }
     found && /^    / { sub(/^    /, ""); print; next }
     found && /^$/ { print }' "$project/README.md" >"$work/first.vbs"
check "the README holds the script" 'grep -q "CreateObject(\"CorvixMavren.CorvixMavren\")" "$work/first.vbs"'
script="$(winepath -w "$work/first.vbs")"
rm -rf "$shows"
forget_presentation

timeout 120 wine "$program" /RegServer </dev/null >/dev/null 2>&1
registered=$?
check "the program registers" '[ "$registered" -eq 0 ]'

# A script client run as the README runs it, through scripts/wine-exec: a studio
# another test killed leaves its registration with the COM service, which the
# script ends while no studio runs (scripts/test keeps it for its programs).
client() { timeout 300 env -u CORVIX_KEEP_COM_SERVICE "$project/scripts/wine-exec" cscript //nologo "$@" </dev/null 2>/dev/null; }
# Runs the script as the README says, from a folder: its output and exit code.
run_first() {
  output="$(cd "$1" && client "$script")"
  status=$?
  echo "$output"
}

run_first "$project"
check "from the clone's folder the script ends with 0" '[ "$status" -eq 0 ]'
check "and says where it saved" 'grep -q "saved C:\\\\shows\\\\first.MPres" <<<"$output"'
check "the saved presentation has a second scene" 'grep -q "<placement name=\"Scene 2\"" "$shows/first.MPres"'
check "with the picture in it" 'grep -q "About.png" "$shows/first.MPres"'
check "its studio ended" 'wait_until "[ -z \"\$(studios)\" ]"'
check "and kept the presentation under its key for the next start" \
  'timeout 60 wine reg query "$key" /v Placements </dev/null 2>/dev/null | grep -q "About.png"'

# The README's item lines in VBScript, on the scene with the picture that the
# studio kept: they set the picture's alpha.
{
  echo 'On Error Resume Next'
  echo 'Set studio = CreateObject("CorvixMavren.CorvixMavren")'
  echo 'studio.Property("visible") = "0"'
  echo 'studio.Property("scene") = "1"'
  awk '/The item$/ { found = 1; next }
       found && /^    / { sub(/^    /, ""); print; printed = 1; next }
       printed && /^$/ { exit }' "$project/README.md"
  echo 'If Err.Number <> 0 Then WScript.Echo "failed: " & Hex(Err.Number) & " " & Err.Description'
  echo 'WScript.Echo "alpha=" & item.Property("prop:alpha")'
  echo 'Set item = Nothing'
  echo 'Set studio = Nothing'
} >"$work/item.vbs"
check "the README holds the item lines" 'grep -q "^Set item = studio.VideoItem" "$work/item.vbs"'
# Runs the item lines: what they print.
run_item() {
  item_output="$(cd "$project" && client "$(winepath -w "$work/item.vbs")")"
  echo "$item_output"
}
run_item
check "the README's item lines set the item's alpha in VBScript" 'tr -d "\r" <<<"$item_output" | grep -qx "alpha=50"'
check "that studio ended" 'wait_until "[ -z \"\$(studios)\" ]"'

run_first "$work"
check "from another folder the script ends with 1" '[ "$status" -eq 1 ]'
check "and names the call that failed with its code" 'grep -q "^addfile .*About.png failed: 0x[0-9A-F]\{8\}" <<<"$output"'
check "its studio ended too" 'wait_until "[ -z \"\$(studios)\" ]"'

# Beside a running studio on the same key, as the script runs beside a
# scripts/run: the client's studio is made inside that program and told that
# another studio runs on its key; its show is on the key as its client lets go,
# and stays there when the running studio is stopped as Ctrl+C stops
# scripts/run; the next studio on the key starts with it.
forget_presentation
timeout 60 wine reg delete "$key" /v "Placements saved by" /f </dev/null >/dev/null 2>&1
rm -rf "$shows"
running_log="$work/running.log"
# The form scripts/run starts without words, the HTML shell, with a log.
wine "$program" "p:global:logoutput=$(winepath -w "$running_log")" </dev/null >/dev/null 2>&1 &
running=$!
# As a user runs the script: once the running studio's window shows (it logs
# that it runs then), without waiting for anything the studio writes.
check "a user's studio runs" 'wait_until "grep -q \"CorvixMavren: running\" \"$running_log\" 2>/dev/null"'
run_first "$project"
check "beside it the script ends with 0" '[ "$status" -eq 0 ]'
check "its studio was told that another studio runs on the key" \
  'grep -q "Another studio is running on the settings key" "$running_log"'
check "the client's show is on the key as it let go" \
  'timeout 60 wine reg query "$key" /v Placements </dev/null 2>/dev/null | grep -q "About.png"'
check "saved there by the client's studio, the second of the running program" \
  'timeout 60 wine reg query "$key" /v "Placements saved by" </dev/null 2>/dev/null | tr -d "\r" | grep -q "its studio 2\$"'
kill "$running"
check "the running studio stopped as Ctrl+C stops it" 'wait_until "[ -z \"\$(studios)\" ]"'
check "and kept nothing aside" '! grep -q "kept aside as" "$running_log"'
# Its registration goes with the COM service, as scripts/run ends it.
(unset CORVIX_KEEP_COM_SERVICE; corvix_end_stale_com)
run_item
check "the next studio on the key starts with the second scene and the picture" \
  'tr -d "\r" <<<"$item_output" | grep -qx "alpha=50"'

[ "$failures" -eq 0 ] && echo PASS || echo FAIL
[ "$failures" -eq 0 ]
