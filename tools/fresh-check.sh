#!/usr/bin/env bash
# Tries the README's two commands as a new user would: makes a minimal
# Debian 12 root with debootstrap (--variant=minbase, nothing else
# installed), clones this repository's committed HEAD into it, and runs
# `bash tools/demo.sh`, then `bash tools/test.sh`, as root inside it, each
# from the clone's top folder with no standard input (the FreeDOS fixture of
# ../shared/freedos, when there, beside the clone as CI has it). Reports each command's
# time and result; the commands' whole output goes to a log folder that is
# kept (its path is printed). Everything else it made is removed: it
# unmounts what it mounted (also on a failure or an interrupt) and removes
# its work folder. Takes half an hour or more; not part of CI. Run as root.
#
#   tools/fresh-check.sh            Debian's archive as this machine's apt sources name it
#   MIRROR=URL tools/fresh-check.sh another archive
set -euo pipefail
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
[ "$(id -u)" -eq 0 ] || { echo "fresh-check: run as root (debootstrap, chroot, mount)" >&2; exit 2; }
command -v debootstrap > /dev/null || { echo "fresh-check: needs debootstrap (bash tools/setup.sh installs it)" >&2; exit 2; }

# The archive this machine installs bookworm from, from its own apt sources
# (one-line and deb822 forms).
mirror=${MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    awk '$1 == "deb" { for (i = 2; i <= NF; ++i) if ($i !~ /^\[/ && $i ~ /:\/\//) { if ($(i + 1) == "bookworm") print $i; break } }' |
    head -n 1)
fi
if [ -z "$mirror" ]; then
  mirror=$({ cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } | awk '
    /^[[:space:]]*$/ { if (uri != "" && suites ~ /(^| )bookworm( |$)/) { print uri; exit } uri = ""; suites = ""; next }
    $1 == "URIs:" { uri = $2 }
    $1 == "Suites:" { $1 = ""; suites = $0 " " }
    END { if (uri != "" && suites ~ /(^| )bookworm( |$)/) print uri }' | head -n 1)
fi
[ -n "$mirror" ] || { echo "fresh-check: no bookworm archive in this machine's apt sources; set MIRROR" >&2; exit 2; }

work=$(mktemp -d /var/tmp/fresh-check.XXXXXX)
logs=$(mktemp -d /var/tmp/fresh-check-logs.XXXXXX)
root=$work/root
mounted=()

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # Processes still running inside the root (after an interrupt): this run
  # started them.
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null || true
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; --i)); do
    umount -R "${mounted[$i]}" 2>/dev/null || umount -R -l "${mounted[$i]}" || true
  done
  if grep -qF " $work/" /proc/mounts; then
    echo "fresh-check: something is still mounted under $work; left in place" >&2
  else
    rm -rf -- "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

commit=$(git -C "$repo" rev-parse --short HEAD)
echo "fresh-check: $repo at $commit (committed files only) on Debian bookworm (minbase) from $mirror"
echo "fresh-check: logs in $logs"

start=$SECONDS
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" > "$logs/debootstrap.log" 2>&1; then
  echo "fresh-check: debootstrap failed; see $logs/debootstrap.log" >&2
  exit 1
fi
echo "fresh-check: minimal root made in $((SECONDS - start)) s"
git clone -q --no-hardlinks "$repo" "$root/root/pennaro"
# The FreeDOS fixture lies beside the clone, as CI has it; without it the
# freedos tier says "Tests not built" and the check does not try it.
if [ -d "$repo/../shared/freedos" ]; then
  mkdir -p "$root/root/shared"
  cp -r "$repo/../shared/freedos" "$root/root/shared/freedos"
  echo "fresh-check: with the FreeDOS fixture from $(cd "$repo/../shared/freedos" && pwd -P)"
else
  echo "fresh-check: no ../shared/freedos beside $repo: the freedos tier is not tried"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
for fs in sys dev; do
  mount --rbind "/$fs" "$root/$fs" && mounted+=("$root/$fs")
  mount --make-rslave "$root/$fs"
done

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
failures=0
for command in "bash tools/demo.sh" "bash tools/test.sh"; do
  name=$(basename "${command#bash }" .sh)
  start=$SECONDS
  status=0
  # In the background, so that an interrupt reaches the trap at once.
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/pennaro && $command" < /dev/null > "$logs/$name.log" 2>&1 &
  wait $! || status=$?
  took=$(minutes $((SECONDS - start)))
  if [ "$status" -eq 0 ]; then
    echo "fresh-check: $command: passed in $took"
  else
    failures=$((failures + 1))
    echo "fresh-check: $command: FAILED (exit $status) in $took; its last lines:"
    tail -n 15 "$logs/$name.log" | sed 's/^/    /'
  fi
done
cp "$root/var/log/pennaro-setup.log" "$logs/" 2>/dev/null || true
echo "fresh-check: whole output in $logs"
[ "$failures" -eq 0 ]
