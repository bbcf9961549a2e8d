#!/usr/bin/env bash
# Prints the key legend sheet from Korvel under Wine to a PostScript file
# (korvel_key_legends_print_tests with KORVEL_LEGEND_PRINT_FILE), then looks
# at the paper as a printer would make it: Ghostscript renders the first page
# at 600 dpi, and the outline of the first insert must measure 14 mm +- 0.2 mm
# each way, sit where the sheet puts it (10 mm from the paper's edge at the
# keys' side, 30 mm at the header's), and its neighbours the sheet's spacing.
# The page's text must be there as text: the header, a key's function, the
# keylock positions.
# Usage: printed-legends-test.sh path/to/korvel_key_legends_print_tests.exe
set -euo pipefail

tests_exe=$1
scripts=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in gs pdftotext convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/bootstrap"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
job=$work/sheet.ps
# Wine sees the Unix file system as drive Z:.
KORVEL_LEGEND_PRINT_FILE="Z:${job//\//\\}" "$scripts/wine-run" "$tests_exe" \
  --gtest_filter='PrintKeyLegends.PrintsEveryPageOfTheSheetInThePrintersDotsAtTrueSize' ||
  fail "the printing test failed"
[[ -s $job ]] || fail "no print job was written to $job"

gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$work/sheet.pdf" "$job" ||
  fail "Ghostscript cannot read the print job"
text1=$(pdftotext -f 1 -l 1 "$work/sheet.pdf" -)
text2=$(pdftotext -f 2 -l 2 "$work/sheet.pdf" -)
for expected in "Rowan (USB)" "Layer 1" "Inserts 14 × 14 mm" "&" "<"; do
  grep -qF -- "$expected" <<<"$text1" || fail "page 1 lacks the text '$expected'"
done
grep -qF "Keylock #7" <<<"$text2" || fail "page 2 lacks the text 'Keylock #7'"
spacing=$(sed -n 's/.*spacing \([0-9.]*\) mm.*/\1/p' <<<"$text1" | head -1)
[[ -n $spacing ]] || fail "page 1 does not say the inserts' spacing"

dpi=600
gs -q -dNOPAUSE -dBATCH -dSAFER -dFirstPage=1 -dLastPage=1 -sDEVICE=pgmraw -r$dpi \
  -sOutputFile="$work/page1.pgm" "$job"
read -r width height < <(identify -format '%w %h\n' "$work/page1.pgm")
# Wine's driver sets a landscape sheet on portrait paper turned by 90 degrees:
# the sheet's top left corner is the paper's bottom left one, and the keys'
# first column lies along the bottom edge.
grep -q '^%%Orientation: Landscape' "$job" || fail "the sheet of this model prints in landscape"

# The insert outlines are the only pixels of their grey (#c4c4c4); the corner
# of the paper holds the first inserts. Each outline and the paper inside it
# are one connected component each; their mean is the outline's centre line.
crop=1600
convert "$work/page1.pgm" -gravity SouthWest -crop ${crop}x${crop}+0+0 +repage \
  \( -clone 0 -threshold 83% \) \( -clone 0 -threshold 70% -negate \) -delete 0 \
  -compose lighten -composite -define connected-components:verbose=true -connected-components 8 null: \
  >"$work/components.txt"

awk -v dpi=$dpi -v top=$((height - crop)) -v height="$height" -v width="$width" -v spacing="$spacing" '
  function mm(dots) { return dots * 25.4 / dpi }
  function bad(what) { print "FAIL: " what > "/dev/stderr"; failed = 1 }
  $2 ~ /^[0-9]+x[0-9]+\+/ {
    split($2, box, /[x+]/)
    if (box[1] < 250 || box[1] > 420 || box[2] < 250 || box[2] > 420) next
    key = $3
    if ($NF == "gray(0)") { outer[key] = $2 } else { inner[key] = $2 }
  }
  END {
    printf "paper: %.2f x %.2f mm\n", mm(width), mm(height)
    if (mm(width) < 209 || mm(width) > 211 || mm(height) < 296 || mm(height) > 298) bad("the paper is not A4")
    found = 0
    for (key in outer) {
      if (!(key in inner)) continue
      split(outer[key], o, /[x+]/); split(inner[key], i, /[x+]/)
      across = ((o[1] + i[1]) / 2); down = ((o[2] + i[2]) / 2)
      left = (o[3] + i[3]) / 2; bottom = top + (o[4] + o[2] + i[4] + i[2]) / 2
      n = found++
      lefts[n] = left; bottoms[n] = bottom
      if (n == 0 || left < bestLeft - 5 || (left < bestLeft + 5 && bottom > bestBottom)) {
        bestLeft = left; bestBottom = bottom; bestAcross = across; bestDown = down
      }
    }
    if (found < 4) { bad("only " found " insert outlines in the corner of page 1"); exit 1 }
    printf "first insert: %.3f x %.3f mm, %.3f mm from the left, %.3f mm from the bottom (%d inserts measured)\n",
      mm(bestAcross), mm(bestDown), mm(bestLeft), mm(height - bestBottom), found
    if (mm(bestAcross) < 13.8 || mm(bestAcross) > 14.2) bad("the insert is " mm(bestAcross) " mm wide")
    if (mm(bestDown) < 13.8 || mm(bestDown) > 14.2) bad("the insert is " mm(bestDown) " mm high")
    if (mm(bestLeft) < 29.8 || mm(bestLeft) > 30.2) bad("the insert starts " mm(bestLeft) " mm from the left, not 30")
    edge = mm(height - bestBottom)
    if (edge < 9.8 || edge > 10.2) bad("the insert starts " edge " mm from the bottom, not 10")
    # The neighbour across: the nearest insert to the right in the same row.
    nearest = 0
    for (n = 0; n < found; ++n) {
      d = lefts[n] - bestLeft
      if (d > 5 && (bottoms[n] - bestBottom)^2 < 25 && (nearest == 0 || d < nearest)) nearest = d
    }
    if (nearest == 0) bad("the first insert has no neighbour")
    printf "spacing: %.3f mm (the sheet says %s mm)\n", mm(nearest), spacing
    if ((mm(nearest) - spacing)^2 > 0.04) bad("the inserts lie " mm(nearest) " mm apart, not " spacing)
    exit failed
  }' "$work/components.txt" || fail "the printed inserts are not true size"
echo "printed legends: true size"
