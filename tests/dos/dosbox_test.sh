#!/usr/bin/env bash
# The DOS tests under DOSBox. Each test copies the executables it needs into
# a folder of its own, writes a batch file, runs it (dosbox_run.sh) and
# reads the files the batch redirected into. Exit codes come back through
# IF ERRORLEVEL into files; DOSBox creates the target of such a line even
# when the condition is false, so a test reads what the file holds, never
# only whether it exists.
#   dosbox_test.sh TEST DOS_DIR WORK_DIR
set -euo pipefail
test=$1
dos=$2
work=$3/$test
rm -rf -- "$work"
mkdir -p -- "$work"
drive=$work
source "$(dirname "$0")/batch_lib.sh"

case $test in
  selftest)
    cp "$dos/DOSTEST.EXE" "$dos/SCRDUMP.EXE" "$work/"
    run_batch <<BAT
CLS
DOSTEST.EXE alpha /B > OUT.TXT
$(errorlevel EL)
SCRDUMP.EXE > SCREEN.TXT
BAT
    cat "$work/OUT.TXT"
    code=$(exit_code EL)
    [ "$code" = 0 ] || fail "DOSTEST.EXE ended with exit code $code"
    holds OUT.TXT "selftest: all groups passed" || fail "no closing line"
    # DOS text form: the embedded "\n" and every line end as CR LF, one line
    # longer than the stack buffer of the stream.
    printf 'stdout: two lines in one write\r\nstdout: the second, after CR LF\r\n%s\r\n' \
      "$(printf 'L%.0s' $(seq 300))" > "$work/expected"
    first=$(grep -n '^stdout: two lines' "$work/OUT.TXT" | head -1 | cut -d: -f1)
    [ -n "$first" ] && sed -n "${first},$((first + 2))p" "$work/OUT.TXT" | cmp -s - "$work/expected" ||
      fail "standard output lines not in DOS text form"
    [ "$(tr -cd '\n' < "$work/OUT.TXT" | wc -c)" = "$(grep -c $'\r$' "$work/OUT.TXT")" ] ||
      fail "a line end without CR in the standard output"
    holds OUT.TXT "CONSOLE-ONLY" && fail "console text in the redirected output"
    # The pause's prompt goes to the screen, not into the redirected output.
    holds SCREEN.TXT "Press any key" || fail "the pause's prompt is not on the screen"
    holds OUT.TXT "Press any key" && fail "the pause's prompt in the redirected output"
    ;;

  not_for_this_platform)
    # DOSBox's ROM area holds no firmware information record.
    cp "$dos/PENNARO.EXE" "$dos/SCRDUMP.EXE" "$work/"
    run_batch <<BAT
CLS
PENNARO.EXE > OUT.TXT
$(errorlevel EL)
SCRDUMP.EXE > SCREEN.TXT
CLS
PENNARO.EXE /? > HELP.TXT
$(errorlevel HL)
BAT
    cat "$work/SCREEN.TXT"
    code=$(exit_code EL)
    [ "$code" = 1 ] || fail "PENNARO.EXE ended with exit code $code"
    holds SCREEN.TXT "0E|Pennaro v1.0.17" || fail "no yellow banner on the screen"
    holds SCREEN.TXT "07|This utility is not for this platform!" || fail "no refusal on the screen"
    # The console route cannot be redirected.
    [ -f "$work/OUT.TXT" ] || fail "no redirected output file"
    holds OUT.TXT "Pennaro" && fail "the banner went into the redirected output"
    holds OUT.TXT "This utility" && fail "the refusal went into the redirected output"
    # The platform check comes before "/?".
    code=$(exit_code HL)
    [ "$code" = 1 ] || fail "PENNARO.EXE /? ended with exit code $code"
    holds HELP.TXT "Usage" && fail "usage text without a firmware record"
    ;;

  *)
    fail "unknown test"
    ;;
esac
echo "PASS: $test"
