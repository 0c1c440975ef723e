#!/usr/bin/env bash
# Brings the translations in translations/ up to date with the sources: every
# text in tr() or QT_TRANSLATE_NOOP() gets an entry (new ones unfinished, for
# a translator to fill in), and texts no longer in the sources leave.
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
for ts in translations/*.ts; do
  "$LUPDATE" -I . -no-obsolete -locations none -source-language ja kova common vestamo platform -ts "$ts"
done
