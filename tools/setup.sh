#!/usr/bin/env bash
# Installs what the build, the scripts and the tests need, from Debian's
# packages, on anything from a minimal Debian 12 root up. Idempotent and
# non-interactive; run as root. Says in one line what it installs; apt's own
# output goes to the log below.
set -euo pipefail
log=/var/log/pennaro-setup.log

# One package a line, grouped by who needs it, so that additions merge.
packages=(
  # The host build: compilers, CMake and Ninja, and pkg-config, through
  # which CMake finds toml++, Unicorn and Capstone.
  build-essential
  g++
  binutils
  cmake
  ninja-build
  pkg-config
  # Libraries of the host tools and the board model.
  libunicorn-dev
  libcapstone-dev
  libtomlplusplus-dev
  nlohmann-json3-dev
  libcli11-dev
  libssl-dev
  # Unit tests.
  libgtest-dev
  libgmock-dev
  # The fuzz targets: clang's libFuzzer and sanitizer run-times.
  clang
  libclang-rt-14-dev
  # The scripts (demo, benchmark) and the tests' helpers.
  python3
  xxd
  # A real DOS, and a real firmware and chipset.
  dosbox
  qemu-system-x86
  seabios
  # FreeDOS disks as a technician makes them: the FAT16 partition, files in
  # and out, the MBR code of makebootfat.
  dosfstools
  mtools
  makebootfat
  # tools/fresh-check.sh: a minimal Debian root to try the README on.
  debootstrap
  # The reference firmware (refbios/): its source package through apt-get
  # source (dpkg-dev) and SeaBIOS's build (python3, patch).
  dpkg-dev
  patch
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]} (apt's output: $log)"
  export DEBIAN_FRONTEND=noninteractive
  if ! { apt-get update && apt-get install -y --no-install-recommends "${missing[@]}"; } > "$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "setup: apt-get failed; its whole output is in $log" >&2
    exit 1
  fi
fi

# Debian's SeaBIOS source for the reference firmware, into its own folder
# (PENNARO_SEABIOS_SRC, or /var/cache/pennaro/seabios). Without it the
# seabios tier says so at configure time and is not built.
bash "$(dirname "$0")/../refbios/fetch-source.sh" ||
  echo "setup: no SeaBIOS source; the seabios tier will not be built"
