#!/usr/bin/env bash
# End to end: no studio's show is lost to another studio or to a killed client.
# - A second program started beside a running one on the same settings key says
#   so in its log; the first says nothing of it.
# - Two clients' studios on one key: the show the second saved is kept aside
#   when the first, ending later, saves its own; the README's word writes that
#   kept value to a file, which a studio loads.
# - A client killed while its studio holds a change: the change is on the key
#   soon after it was made, and ending the studio the README's way keeps it.
# Usage: kept_shows_e2e.sh <project folder> <program>
set -uo pipefail
project="$1"
program="$2"
source "$project/scripts/env.sh"
work="$(mktemp -d)"
client="$(winepath -w "$project/tests/e2e/ShowOnKeyClient.js")"
user_key='HKCU\Software\Tessaly\CorvixMavren'
test_key='Software\CorvixMavrenE2E\KeptShows'
# Waits up to two minutes for a condition, however long each look takes.
wait_until() {
  local end=$((SECONDS + 120))
  while ((SECONDS < end)); do eval "$1" && return 0; sleep 0.1; done
  eval "$1"
}
end_studios() {
  corvix_prefix_studios | xargs -r kill -KILL 2>/dev/null
  wait_until '[ -z "$(corvix_prefix_studios)" ]'
}
cleanup() {
  end_studios
  jobs -p | xargs -r kill -KILL 2>/dev/null
  # The killed studios' registrations go with the COM service, as a user's
  # scripts/wine-exec ends it: the next test's plain client meets none.
  (unset CORVIX_KEEP_COM_SERVICE; corvix_end_stale_com)
  timeout 120 wine "$program" /UnregServer </dev/null >/dev/null 2>&1
  timeout 60 wine reg delete "HKCU\\$test_key" /f </dev/null >/dev/null 2>&1
  # What the studios on the user's key wrote there: the show, who saved it, and copies made since the test began.
  local value
  { echo Placements; echo 'Placements saved by'; user_copies | grep -vxF -f "$work/copies-before"; } |
    while IFS= read -r value; do
      timeout 60 wine reg delete "$user_key" /v "$value" /f </dev/null >/dev/null 2>&1
    done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
# The values of a key as "reg query" lists them.
values_of() { timeout 60 wine reg query "HKCU\\$1" </dev/null 2>/dev/null | tr -d '\r'; }
# The text of one value of a key (a show's text may run over several lines).
value_text() {
  values_of "$1" | awk -v name="$2" '
    match($0, /^    .*    REG_[A-Z_]+    /) {
      current = substr($0, 5); sub(/    REG_[A-Z_]+    .*/, "", current); on = current == name
      if (on) print substr($0, RLENGTH + 1)
      next
    }
    on { print }'
}
# Through the project's script, as a user runs clients: a killed studio's
# registration is not in the next client's way.
run_client() {
  timeout 300 env -u CORVIX_KEEP_COM_SERVICE "$project/scripts/wine-exec" cscript //nologo "$client" "$@" </dev/null \
    2>/dev/null | stdbuf -oL tr -d '\r'  # line by line: a test waits for "ready" from a client that goes on
}

# Two programs on the user's key, which may hold copies of other runs.
user_copies() { values_of "${user_key#HKCU\\}" | grep -o "Placements (another studio's [^)]*)"; }
user_copies >"$work/copies-before"
win_log() { winepath -w "$work/$1"; }
wine "$program" no-htmlindex "p:global:logoutput=$(win_log first.log)" </dev/null >/dev/null 2>&1 &
check "a first studio runs" 'wait_until "grep -q \"CorvixMavren: running\" \"$work/first.log\" 2>/dev/null"'
wine "$program" no-htmlindex "p:global:logoutput=$(win_log second.log)" </dev/null >/dev/null 2>&1 &
check "a second studio runs" 'wait_until "grep -q \"CorvixMavren: running\" \"$work/second.log\" 2>/dev/null"'
told='Another studio is running on the settings key HKEY_CURRENT_USER\SOFTWARE\Tessaly\CorvixMavren'
check "the second says another studio runs on its key" 'grep -qF "$told" "$work/second.log"'
check "the first says nothing of it" '! grep -qF "Another studio" "$work/first.log"'
end_studios

timeout 120 wine "$program" /RegServer </dev/null >/dev/null 2>&1
registered=$?
check "the program registers" '[ "$registered" -eq 0 ]'

# Two clients on one key: the first holds its studio while the second saves.
key="$test_key\\Two"
go="$work/go"
run_client "$key" add "http://127.0.0.1/first.html" "$(winepath -w "$go")" >"$work/first.out" &
first=$!
check "the first client's studio has its page, soon on the key" \
  'wait_until "grep -q ^ready \"$work/first.out\" && value_text \"\$key\" Placements | grep -q first.html"'
second_out="$(run_client "$key" add "http://127.0.0.1/second.html")"
echo "$second_out"
check "the second client saved its page and let go" 'grep -q ^PASS <<<"$second_out" && value_text "$key" Placements | grep -q second.html'
touch "$go"
wait "$first"
cat "$work/first.out"
check "the first client let go" 'grep -q ^PASS "$work/first.out"'
check "whose studio saved its own show over it" 'wait_until "! value_text \"\$key\" Placements | grep -q second.html"'
kept="$(values_of "$key" | grep -o "Placements (another studio's [^)]*)" | head -1)"
check "the second client's show was kept aside first" \
  '[ -n "$kept" ] && value_text "$key" "$kept" | grep -q second.html'

# The README's way back: the kept value into a file, which a studio loads.
mkdir -p "$WINEPREFIX/drive_c/kept"
rm -f "$WINEPREFIX/drive_c/kept/"*
word_out="$(timeout 300 env -u CORVIX_KEEP_COM_SERVICE "$project/scripts/wine-exec" "$program" keptshow \
  "HKEY_CURRENT_USER\\$key\\$kept" 'C:\kept\kept.MPres' </dev/null 2>/dev/null | tr -d '\r')"
status=$?
echo "$word_out"
check "the word writes the kept show to a file" '[ "$status" -eq 0 ] && grep -q "open it with File > Load presentation" <<<"$word_out"'
load_out="$(run_client "$test_key\\Loads" load 'C:\kept\kept.MPres' 'C:\kept\loaded.MPres')"
echo "$load_out"
check "a studio loads that file" 'grep -q ^PASS <<<"$load_out" && grep -q second.html "$WINEPREFIX/drive_c/kept/loaded.MPres"'
rm -rf "$WINEPREFIX/drive_c/kept"

# A killed client: its studio stays, and keeps its show on the key.
key="$test_key\\Killed"
run_client "$key" hold "http://127.0.0.1/killed.html" >"$work/killed.out" &
holder=$!
check "the client's studio has its page" 'wait_until "grep -q ^ready \"$work/killed.out\""'
corvix_prefix_programs | grep -i 'cscript\.exe$' | cut -d' ' -f1 | xargs -r kill -KILL 2>/dev/null
wait "$holder" 2>/dev/null
check "the change reaches the key while the client is dead" \
  'wait_until "value_text \"\$key\" Placements | grep -q killed.html"'
timeout 120 env -u CORVIX_KEEP_COM_SERVICE "$project/scripts/wine-exec" taskkill /f /im CorvixMavren.exe </dev/null >/dev/null 2>&1
check "the README's taskkill ends the studio" 'wait_until "[ -z \"\$(corvix_prefix_studios)\" ]"'
check "and the show stays on the key" 'value_text "$key" Placements | grep -q killed.html'

[ "$failures" -eq 0 ] && echo PASS || echo FAIL
[ "$failures" -eq 0 ]
