#!/usr/bin/env bash
# Converts the small source documents in tests/app/controls/rtf/writers/ to
# rich text with three other programs (LibreOffice, AbiWord, pandoc), so the
# tests can read what real writers write. Run by hand after changing a
# source; the tests only read the committed results and need none of these
# programs. Installs the writers from Debian when they are missing (root).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=tests/app/controls/rtf/writers

missing=()
command -v soffice >/dev/null || missing+=(libreoffice-writer-nogui)
command -v abiword >/dev/null || missing+=(abiword)
command -v pandoc >/dev/null || missing+=(pandoc)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="file://$work/profile"

for src in "$dir"/*.html; do
  name=$(basename "$src" .html)
  echo "== $name"
  # LibreOffice: the HTML goes through Writer (not Writer/Web, which cannot
  # write rich text). Its Word document is kept for AbiWord, which reads it
  # with footnotes and lists intact.
  soffice -env:UserInstallation="$profile" --headless --infilter="HTML (StarWriter)" \
      --convert-to rtf --outdir "$work" "$src" >/dev/null
  mv "$work/$name.rtf" "$dir/$name.libreoffice.rtf"
  soffice -env:UserInstallation="$profile" --headless --infilter="HTML (StarWriter)" \
      --convert-to docx --outdir "$work" "$src" >/dev/null
  abiword --to=rtf --to-name="$dir/$name.abiword.rtf" "$work/$name.docx" 2>/dev/null
  # pandoc takes the Markdown source where there is one (footnotes).
  if [ -f "$dir/$name.md" ]; then
    (cd "$dir" && pandoc -s -f markdown -t rtf "$name.md" -o "$name.pandoc.rtf")
  else
    (cd "$dir" && pandoc -s -f html -t rtf "$name.html" -o "$name.pandoc.rtf")
  fi
done
ls -l "$dir"/*.rtf | wc -l
