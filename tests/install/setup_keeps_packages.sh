#!/bin/sh
# The setup installs what is missing and never takes a package away: a
# desktop LibreOffice Writer is kept (it reads our RTF as well as the one
# without a desktop), a LibreOffice without Writer gets its own Writer, and
# apt is always told not to remove anything.
# Runs scripts/setup.sh against stand-ins for dpkg-query and apt-get.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir "$bin"
# Only the stand-ins and the few tools the setup uses are on the path, so
# the machine's own soffice, if any, is not seen.
for tool in bash grep id cat readlink; do ln -s "$(command -v $tool)" "$bin/$tool"; done
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
# Installed: everything but the packages listed in $NOT_INSTALLED.
for p in $NOT_INSTALLED; do [ "$p" = "$3" ] && exit 1; done
printf 'install ok installed'
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$APT_LOG"
STUB
cat >"$bin/sudo" <<'STUB'
#!/bin/sh
"$@"
STUB
chmod +x "$bin/dpkg-query" "$bin/apt-get" "$bin/sudo"

run_setup() {
  : >"$work/apt.log"
  NOT_INSTALLED=$1 APT_LOG=$work/apt.log PATH=$bin bash "$repo/scripts/setup.sh" test >/dev/null
}
fail() { echo "FAIL: $*"; cat "$work/apt.log"; exit 1; }

# A desktop Writer is installed: nothing is installed over it.
run_setup "libreoffice-writer-nogui"
[ ! -s "$work/apt.log" ] || fail "the setup installed something beside the desktop Writer"

# No LibreOffice at all: the Writer without a desktop is installed, with no
# removal.
run_setup "libreoffice-writer-nogui libreoffice-writer libreoffice-core xdotool"
grep -q "install .*--no-remove.* xdotool libreoffice-writer-nogui" "$work/apt.log" ||
  fail "the setup did not install the missing packages with --no-remove"

# A desktop LibreOffice with only Calc: an soffice runs, but without Writer it
# reads no RTF. The desktop's own Writer is installed beside it.
office=$work/office/program
mkdir -p "$office"
printf '#!/bin/sh\n' >"$office/soffice"
chmod +x "$office/soffice"
ln -s "$office/soffice" "$bin/soffice"
run_setup "libreoffice-writer-nogui libreoffice-writer"
grep -q "install .*--no-remove.* libreoffice-writer$" "$work/apt.log" ||
  fail "the setup took an soffice without Writer for enough"

# A LibreOffice of its own (not from a package) with Writer beside its
# soffice serves as it is.
: >"$office/libswlo.so"
run_setup "libreoffice-writer-nogui libreoffice-writer libreoffice-core"
[ ! -s "$work/apt.log" ] || fail "the setup installed a Writer beside one that has Writer"
echo "setup keeps packages: ok"
