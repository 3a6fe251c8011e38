#!/usr/bin/env bash
# Installs the pdf.js that package-lock.json names into the folder given,
# unless that very one is there already: the fillable PDF tests read their
# PDFs with it. pdfjs-dist's optional canvas is not needed to read forms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dest=$1
mkdir -p "$dest"
if cmp -s "$here/package-lock.json" "$dest/package-lock.json" &&
  [ -f "$dest/node_modules/pdfjs-dist/legacy/build/pdf.mjs" ]; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dest/"
cd "$dest"
npm ci --omit=optional --ignore-scripts --no-audit --no-fund
