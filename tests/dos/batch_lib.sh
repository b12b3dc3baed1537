# What the DOSBox tests share: a batch file run under DOSBox with a folder as
# drive C:, the exit codes the batch recorded, and the failure report.
# The sourcing script sets $test (its name) and $drive (the folder).
batch_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
  echo "FAIL: $test: $*"
  exit 1
}

# Batch lines that record the exit code of the program run just before, in
# files of the root directory.
errorlevel() {
  printf 'IF ERRORLEVEL 1 ECHO 1> \\%s1.TXT\nIF ERRORLEVEL 2 ECHO 2> \\%s2.TXT\n' "$1" "$1"
}
# That exit code, from what the files hold (DOSBox creates the target of an
# IF line even when the condition is false): 0, 1, or "2+".
exit_code() {
  local one two
  one=$(tr -d '\r\n ' < "$drive/${1}1.TXT" 2>/dev/null || true)
  two=$(tr -d '\r\n ' < "$drive/${1}2.TXT" 2>/dev/null || true)
  if [ "$two" = 2 ]; then echo "2+"; elif [ "$one" = 1 ]; then echo 1; else echo 0; fi
}

# Runs the batch lines on standard input (written with CR LF ends) as
# C:\RUN.BAT and makes sure all of them ran. $drive_d, when set, is the
# folder that plays drive D:.
run_batch() {
  { echo '@ECHO OFF'; cat; echo 'ECHO done> C:\DONE.TXT'; } | sed 's/$/\r/' > "$drive/RUN.BAT"
  bash "$batch_lib_dir/dosbox_run.sh" "$drive" RUN.BAT ${drive_d:+"$drive_d"} ||
    fail "DOSBox did not finish: $(tail -3 "$drive/dosbox.log")"
  grep -q done "$drive/DONE.TXT" 2>/dev/null || fail "the batch file did not run to its end"
}

# FILE (in the drive's root) holds TEXT.
holds() { grep -qF -- "$2" "$drive/$1"; }
