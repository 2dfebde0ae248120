#!/usr/bin/env bash
# Installs whichever Debian packages the build and the Debian package (and,
# with --test, the tests) need. Without root or sudo it names the missing
# ones and how to install them.
set -euo pipefail

packages=(cmake g++ make pkg-config libncurses-dev libcups2-dev libicu-dev libutf8proc-dev
          libcairo2-dev fonts-dejavu-core libcli11-dev libtomlplusplus-dev libxml2-dev
          libzint-dev libexpected-dev librsvg2-dev dpkg-dev)
if [ "${1:-}" = "--test" ]; then
  packages+=(libgtest-dev libgmock-dev libvterm-dev libbenchmark-dev
             cups-daemon cups-client poppler-utils man-db clang libclang-rt-14-dev
             clang-format clang-tidy cppcheck
             glabels-data zbar-tools dmtx-utils sshfs fuse3 openssh-server openssh-client
             strace util-linux time lintian zsh python3-zxing-cpp
             cups cups-ppdc nodejs)
  # Debian's nodejs has npm apart; a nodejs that brings its own has it.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      {
        echo "deps.sh: these packages are missing: ${missing[*]}"
        echo "deps.sh: there is no sudo here; as root, install them with:"
        echo "  apt-get install --no-install-recommends ${missing[*]}"
      } >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A second reader of ZPL for the tests (npm's zpl-renderer-js, run with
# node), in the build folder where the label printer tests look for it.
if [ "${1:-}" = "--test" ]; then
  node_dir="$(cd "$(dirname "$0")/.." && pwd)/build/node"
  if [ ! -f "$node_dir/node_modules/zpl-renderer-js/package.json" ]; then
    echo "Installing: zpl-renderer-js (npm) in $node_dir" >&2
    mkdir -p "$node_dir"
    npm install --prefix "$node_dir" --no-audit --no-fund --loglevel=error zpl-renderer-js@3.4.0
  fi
fi
