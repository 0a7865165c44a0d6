#!/usr/bin/env bash
# Takes the user's guide's pictures: every window the main menu opens, inside the main window on
# a 1366×768 screen under Xvfb, as a person sees it; the guide's windows are then written small
# (256 colours) into docs/guide/img/. Run it again whenever one of those windows changes.
#   scripts/guide_screenshots.sh            # builds with the tests first when needed
set -euo pipefail
source "$(dirname "$0")/common.sh"
ensure_packages xvfb xauth pngquant
[ -x "$BUILD_DIR/tests/window_tests" ] || build -DQALTIN_BUILD_TESTS=ON
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
# The placement test opens each menu form in turn and, with QALTIN_SCREENSHOT_DIR set, saves
# the screen as FORM.png; the map selection test shows a registry's stations on the map, the
# postal export's test its window with a provider. Their own checks may fail under a real
# display server; the pictures are what is wanted here.
take() {
  (cd "$shots" && xvfb-run -a -s "-screen 0 1366x768x24" \
      env QT_QPA_PLATFORM=xcb QALTIN_SCREENSHOT_DIR="$shots" "$BUILD_DIR/tests/$1" --gtest_filter="$2" \
      >>"$shots/run.log" 2>&1) || echo "$1 reported failures; pictures taken anyway." >&2
}
take window_tests 'WindowPlacement.EveryMenuFormLiesInsideTheMainWindow:MapSelectionScreen.*'
take postal_form_tests 'qav_xml_export_window.opens_on_the_default_provider_and_switches_kinds'
out="$QALTIN_ROOT/docs/guide/img"
mkdir -p "$out"
wanted=(qelmo_ini qev_adatkarbantarto qev_xmladatcsere2 qav_ceg_list qav_xml_export qub_kerelem map_selection
        urh_karbantarto mikrokarbantarto urh_floppyio koordinatakonvertalo)
missing=0
for form in "${wanted[@]}"; do
  if [ -f "$shots/$form.png" ]; then
    pngquant --force --quality=60-90 --output "$out/$form.png" -- "$shots/$form.png"
  else
    echo "No picture of $form" >&2
    missing=1
  fi
done
ls -l "$out"
exit $missing
