#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages.
# Idempotent and non-interactive; run as root.
set -euo pipefail
PACKAGES="build-essential g++ binutils cmake ninja-build libgtest-dev libgmock-dev clang libclang-rt-14-dev dosbox libunicorn-dev libcapstone-dev libtomlplusplus-dev nlohmann-json3-dev libcli11-dev libssl-dev xxd qemu-system-x86 seabios"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $missing
fi
