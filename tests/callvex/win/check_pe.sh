#!/usr/bin/env bash
# Checks the Windows build of callvex by reading the PE headers with mingw's objdump.
#   check_pe.sh exports <objdump> <callvex.dll>
#       exactly the Callvex_ functions, by undecorated name: the fifteen with ordinals 1..15
#       in the alphabetical order of the names, then the later ones from 16 in the order
#       they were added
#   check_pe.sh imports <objdump> <file.dll|file.exe>...
#       the files import only Windows' own DLLs (and callvex.dll): no MinGW run-time DLL
set -uo pipefail

mode=${1:-}
objdump=${2:-}
shift 2 || true
if ! command -v "$objdump" >/dev/null 2>&1; then
  echo "FAIL: '$objdump' not found: binutils-mingw-w64 is missing (install with 'make windows' or scripts/bootstrap.sh)"
  exit 1
fi

fail=0
passed=0
ok() { echo "ok   $1"; passed=$((passed + 1)); }
bad() { echo "FAIL $1"; fail=$((fail + 1)); }

case "$mode" in
exports)
  dll=$1
  [[ -f "$dll" ]] || { echo "FAIL: $dll not built"; exit 1; }
  dump=$("$objdump" -p "$dll") || { echo "FAIL: objdump could not read $dll"; exit 1; }
  # "[Ordinal/Name Pointer] Table" lists "[ i] name" (i counted from the ordinal base) or,
  # with newer binutils, "[ i] +base[ n] name".
  got=$(awk '
    /^Ordinal Base/ { base = $3 }
    /^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
    table && /^[[:space:]]*$/ { table = 0 }
    table {
      line = $0
      if (match(line, /\+base\[ *[0-9]+\]/)) {
        n = substr(line, RSTART, RLENGTH); gsub(/[^0-9]/, "", n)
        name = substr(line, RSTART + RLENGTH); gsub(/^[[:space:]]+/, "", name)
      } else if (match(line, /\[ *[0-9]+\]/)) {
        n = substr(line, RSTART, RLENGTH); gsub(/[^0-9]/, "", n); n = n + base
        name = substr(line, RSTART + RLENGTH); gsub(/^[[:space:]]+/, "", name)
      } else next
      print n, name
    }' <<<"$dump" | sort -n)
  want=$(printf '%s\n' Callvex_CloseConference Callvex_Free Callvex_FreePbxEvent Callvex_GetExtensionsStatus \
    Callvex_GetPbxEvent Callvex_HangupCall Callvex_Init Callvex_JoinConference \
    Callvex_KickConferenceParticipants Callvex_OriginateCall Callvex_RedirectCall Callvex_SendDTMF \
    Callvex_SpyCall Callvex_StartRecordCall Callvex_StopRecordCall | LC_ALL=C sort | awk '{ print NR, $1 }')
  # The later functions follow the fifteen, whose ordinals never move: the waiting functions,
  # then the choice of transport and login.
  want+=$'\n'"16 Callvex_GetPbxEventHandle"$'\n'"17 Callvex_WaitPbxEvent"$'\n'"18 Callvex_InitWithOptions"
  # Then the reasons, the end of the default session, sessions and any action.
  n=19
  for f in Callvex_GetLastFailure Callvex_End Callvex_Open Callvex_Close Callvex_DefaultSession Callvex_SessionGetPbxEvent Callvex_SessionWaitPbxEvent Callvex_SessionGetPbxEventHandle Callvex_SessionGetExtensionsStatus Callvex_SessionOriginateCall Callvex_SessionSpyCall Callvex_SessionRedirectCall Callvex_SessionSendDTMF Callvex_SessionHangupCall Callvex_SessionStartRecordCall Callvex_SessionStopRecordCall Callvex_SessionJoinConference Callvex_SessionKickConferenceParticipants Callvex_SessionCloseConference Callvex_SessionSendAction Callvex_SessionSetRawEvents Callvex_SessionTakePbxEvents; do
    want+=$'\n'"$n $f"; n=$((n + 1))
  done
  if [[ "$got" == "$want" ]]; then
    ok "$(basename "$dll") exports the fifteen functions by name with ordinals 1..15 in name order, then 16 to $((n - 1)) in the order they were added"
  else
    bad "$(basename "$dll") export table differs (ordinal name):"
    diff <(echo "$want") <(echo "$got") | sed 's/^/     /'
  fi
  # No export by ordinal only (the address table holds exactly the named entries).
  hex=$(grep -m1 -E "Export Address Table[[:space:]]+[0-9a-fA-F]+\$" <<<"$dump" | awk "{ print \$NF }")
  count=$((16#${hex:-0}))
  if [[ "$count" == $((n - 1)) ]]; then
    ok "$(basename "$dll") has $((n - 1)) entries in its export address table"
  else
    bad "$(basename "$dll") has ${count:-no} entries in its export address table, not $((n - 1))"
  fi
  ;;
imports)
  allowed=" kernel32.dll ws2_32.dll msvcrt.dll callvex.dll "
  for file in "$@"; do
    [[ -f "$file" ]] || { bad "$file not built"; continue; }
    names=$("$objdump" -p "$file" | awk '/DLL Name:/ { print $3 }' | sort -u)
    foreign=""
    for n in $names; do
      lower=$(tr 'A-Z' 'a-z' <<<"$n")
      [[ "$allowed" == *" $lower "* ]] || foreign+=" $n"
    done
    if [[ -z "$names" ]]; then
      bad "$(basename "$file") has no import table"
    elif [[ -z "$foreign" ]]; then
      ok "$(basename "$file") imports only $(echo $names)"
    else
      bad "$(basename "$file") imports DLLs that Windows does not ship:$foreign"
    fi
  done
  ;;
*)
  echo "usage: check_pe.sh exports|imports <objdump> <file>..." >&2
  exit 2
  ;;
esac

echo "$passed passed, $fail failed"
((fail == 0))
