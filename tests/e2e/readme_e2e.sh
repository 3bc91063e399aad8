#!/usr/bin/env bash
# End to end: the README's first automation script, taken from the README as it
# is written and run as the README says, against the built program registered in
# the tests' prefix. From the clone's folder it saves the second scene with the
# picture, and the README's item lines set that picture's alpha in VBScript;
# from another folder it names the call that failed and ends with 1.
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
# The kept presentation goes, as the registration and the saved file do.
cleanup() {
  timeout 120 wine "$program" /UnregServer </dev/null >/dev/null 2>&1
  forget_presentation
  rm -rf "$work" "$shows"
}
trap cleanup EXIT

# Studios of the program still running in the prefix.
studios() {
  local p
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -qi '^[a-z]:\\.*CorvixMavren\.exe' && echo "${p#/proc/}"
  done
  return 0
}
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

# Runs the script as the README says, from a folder: its output and exit code.
run_first() {
  output="$(cd "$1" && timeout 300 wine cscript //nologo "$script" </dev/null 2>/dev/null)"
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
item_output="$(cd "$project" && timeout 300 wine cscript //nologo "$(winepath -w "$work/item.vbs")" </dev/null 2>/dev/null)"
echo "$item_output"
check "the README's item lines set the item's alpha in VBScript" 'tr -d "\r" <<<"$item_output" | grep -qx "alpha=50"'
check "that studio ended" 'wait_until "[ -z \"\$(studios)\" ]"'

run_first "$work"
check "from another folder the script ends with 1" '[ "$status" -eq 1 ]'
check "and names the call that failed with its code" 'grep -q "^addfile .*About.png failed: 0x[0-9A-F]\{8\}" <<<"$output"'
check "its studio ended too" 'wait_until "[ -z \"\$(studios)\" ]"'

[ "$failures" -eq 0 ] && echo PASS || echo FAIL
[ "$failures" -eq 0 ]
