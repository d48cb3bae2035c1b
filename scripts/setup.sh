#!/usr/bin/env bash
# Installs what Orlune needs on Debian 12, when missing.
#   setup.sh run    what building and running the program needs
#   setup.sh test   that, and what the tests, benchmarks, sanitizers, fuzz
#                   targets and the install checks need (the default)
set -euo pipefail
mode=${1:-test}

# Building and running the program: one package a line.
run_packages=(
  build-essential
  cmake
  g++
  pkg-config
  zlib1g-dev
  libxml2-dev
  qt6-base-dev
  qt6-base-dev-tools
  libgl-dev
  qt6-translations-l10n
)

# The tests and the rest of CI: one package a line.
test_packages=(
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libsqlite3-dev
  python3
  clang
  libclang-rt-14-dev
  xvfb
  xauth
  xdotool
  x11-apps
  poppler-utils
  desktop-file-utils
  appstream
  shared-mime-info
  xdg-utils
  libfile-mimeinfo-perl
  dpkg-dev
  file
  lintian
  # The fonts of a Debian desktop: the tests run against real fonts.
  fonts-noto-core
  fonts-liberation2
  fonts-urw-base35
  # Japanese and Chinese: the printed PDF's text is checked against them.
  fonts-noto-cjk
  # Reads our RTF back in the peer test (headless, no desktop); any
  # LibreOffice Writer already installed serves as well (see below).
  libreoffice-writer-nogui
)

# True when an soffice on the PATH has Writer beside it: a LibreOffice with
# only Calc or Impress runs headless too, but cannot read RTF.
writer_beside_soffice() {
  local soffice
  soffice=$(command -v soffice 2>/dev/null) || return 1
  soffice=$(readlink -f "$soffice") || return 1
  [ -e "${soffice%/*}/libswlo.so" ]
}

# True when the package, or one that does its job, is already installed.
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" && return 0
  case $1 in
    # The desktop Writer conflicts with the one without a desktop: installing
    # that would remove the user's. Any Writer that runs headless will do.
    libreoffice-writer-nogui)
      installed libreoffice-writer || writer_beside_soffice ;;
    *) return 1 ;;
  esac
}

# The package that brings what is missing. Beside a desktop LibreOffice
# without Writer (only Calc, say), the headless Writer would take the
# desktop's core away: its own Writer joins it instead.
package_for() {
  if [ "$1" = libreoffice-writer-nogui ] && installed libreoffice-core; then
    echo libreoffice-writer
  else
    echo "$1"
  fi
}

case $mode in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: setup.sh [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$(package_for "$p")")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  # --no-remove: setting up never takes a package away from the machine;
  # where an install would, apt stops and says which.
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends --no-remove "${missing[@]}"
fi
