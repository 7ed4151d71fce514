#!/usr/bin/env bash
# Installs, only when missing, everything the build, the tests and the fuzzers (Clang) need
# (Debian 12), and the packages named as arguments (the benchmarks' extras).
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev qt6-base-dev libpng-dev libisal-dev pkg-config
          qt6-image-formats-plugins fonts-dejavu-core xvfb xauth desktop-file-utils
          clang-14 libclang-rt-14-dev acme cc1541 "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
