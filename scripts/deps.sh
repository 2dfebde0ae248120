#!/usr/bin/env bash
# Installs whichever Debian packages the build (and, with --test, the tests) need.
set -euo pipefail

packages=(cmake g++ make pkg-config libncurses-dev libcups2-dev libicu-dev libutf8proc-dev
          libcairo2-dev fonts-dejavu-core libcli11-dev libtomlplusplus-dev libxml2-dev
          libzint-dev libexpected-dev)
if [ "${1:-}" = "--test" ]; then
  packages+=(libgtest-dev libgmock-dev libvterm-dev libbenchmark-dev
             cups-daemon cups-client poppler-utils man-db clang libclang-rt-14-dev
             clang-format clang-tidy cppcheck
             glabels-data zbar-tools dmtx-utils sshfs fuse3 openssh-server openssh-client
             strace util-linux dpkg-dev time python3-zxing-cpp)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
