#!/usr/bin/env bash
# Installs what building and testing Orlune needs on Debian 12, when missing.
set -euo pipefail
packages=(build-essential cmake g++ pkg-config zlib1g-dev libgtest-dev libgmock-dev
          libbenchmark-dev libsqlite3-dev qt6-base-dev qt6-base-dev-tools libgl-dev
          python3 clang libclang-rt-14-dev xvfb xauth poppler-utils qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
