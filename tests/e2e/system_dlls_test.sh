#!/usr/bin/env bash
# The Windows program must run from a folder holding nothing but itself and
# its initialisation file: every DLL it imports must be one that Windows
# itself provides, never a compiler runtime (libstdc++, libgcc, winpthread).
#
#   system_dlls_test.sh OBJDUMP PROGRAM.exe
set -uo pipefail
objdump=$1
program=$2
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p') || exit 1
[ -n "$imports" ] || { echo "no imports read from $program" >&2; exit 1; }
status=0
while read -r dll; do
  case ${dll,,} in
    kernel32.dll | user32.dll | advapi32.dll | shell32.dll | ntdll.dll | msvcrt.dll | \
      ucrtbase.dll | api-ms-win-*.dll) ;;
    *) echo "$program imports $dll, which Windows does not provide" >&2; status=1 ;;
  esac
done <<<"$imports"
((status == 0)) && echo "imports only system DLLs: $(echo $imports)"
exit $status
