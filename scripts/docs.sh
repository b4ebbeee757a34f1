#!/usr/bin/env bash
# Makes the documentation's examples and pictures again from the program.
#
#   scripts/docs.sh           writes them into the source tree
#   scripts/docs.sh --check   writes nothing; exits 1 naming each text that
#                             would change (the pictures are not compared)
#
# The program is $KESTRAVO when set, else build/kestravo (or
# $KESTRAVO_BUILD_DIR/kestravo), built first.
#
# Each artefact is one function, step_NAME, writing into "$out" the files it
# makes under their paths in the source tree, listed in TEXT_STEPS (texts:
# compared by --check) or PICTURE_STEPS (made only when writing: their bytes
# hang on the renderer's version). A step may read what a step before it made.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)

usage() { sed -n '4,6s/^# \{0,1\}//p' "$0" >&2; exit 2; }
check=false
case "$#:${1-}" in
  0:) ;;
  1:--check) check=true ;;
  *) usage ;;
esac

if [ -n "${KESTRAVO:-}" ]; then
  kestravo=$(realpath "$KESTRAVO")
else
  build=${KESTRAVO_BUILD_DIR:-build}
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DKESTRAVO_TESTS=OFF >/dev/null
  cmake --build "$build" --target kestravo >/dev/null
  # The Python module too, where the build has it (doc/python.md's picture).
  if grep -q '^KESTRAVO_PYTHON_DIR:' "$build/CMakeCache.txt"; then
    cmake --build "$build" --target kestravo_python >/dev/null
  fi
  kestravo=$(realpath "$build/kestravo")
fi
# The Python package built beside the program, or $KESTRAVO_PYTHONPATH.
python_path=${KESTRAVO_PYTHONPATH:-$(dirname "$kestravo")/python}
# The examples call the program by its name, as the README shows it.
bin=$(mktemp -d)
out=$(mktemp -d)
trap 'rm -rf "$bin" "$out"' EXIT
ln -s "$kestravo" "$bin/kestravo"
export PATH="$bin:$PATH" LC_ALL=C.UTF-8
mkdir -p "$out/doc"

step_plume_20kt_svg() { kestravo -q -y 20 -f svg > "$out/doc/plume-20kt.svg"; }
step_plume_sweep_svg() { kestravo -q -y 1,10,100,1000 -w 20 -f svg > "$out/doc/plume-sweep.svg"; }
step_plume_20kt_geojson() {
  kestravo -q -y 20 -f geojson --at 30,-140 --bearing 60 --precision 4 > "$out/doc/plume-20kt.geojson"
}
step_readme() { python3 scripts/readme_examples.py README.md "$out/README.md"; }
TEXT_STEPS=(plume_20kt_svg plume_sweep_svg plume_20kt_geojson readme)

# The drawings rendered at their own size (their background is drawn).
render() { rsvg-convert -o "$2" "$1"; }
step_plume_20kt_png() { render "$out/doc/plume-20kt.svg" "$out/doc/plume-20kt.png"; }
step_plume_sweep_png() { render "$out/doc/plume-sweep.svg" "$out/doc/plume-sweep.png"; }
# The map page of the GeoJSON's plume, without tiles (no network), as headless
# chromium shows it.
step_plume_20kt_map_png() {
  kestravo -q -y 20 -f html --at 30,-140 --bearing 60 --point 60,2 --time 6 --tiles none > "$out/plume-20kt.html"
  python3 tests/scripts/browserlib.py "$out/plume-20kt.html" "$out/doc/plume-20kt-map.png" 1200 700
  rm "$out/plume-20kt.html"
}
# doc/python.md's sweep, its python block run by Debian's Python with the
# module, in doc/ where it saves its picture.
step_python_sweep_png() {
  (cd "$out/doc" && PYTHONPATH="$python_path" /usr/bin/python3 "$source_dir/scripts/doc_block.py" \
    "$source_dir/doc/python.md" python)
}
PICTURE_STEPS=(plume_20kt_png plume_sweep_png plume_20kt_map_png python_sweep_png)

for step in "${TEXT_STEPS[@]}"; do "step_$step"; done
if $check; then
  changed=0
  while IFS= read -r -d '' file; do
    path=${file#"$out/"}
    if ! cmp -s "$file" "$source_dir/$path"; then
      echo "docs.sh: $path is out of date (scripts/docs.sh makes it again)" >&2
      diff -u "$source_dir/$path" "$file" --label "$path" --label "$path, made again" | head -40 >&2 || true
      changed=1
    fi
  done < <(find "$out" -type f -print0 | sort -z)
  exit $changed
fi
for step in "${PICTURE_STEPS[@]}"; do "step_$step"; done
cp -r "$out/." "$source_dir/"
(cd "$out" && find . -type f | sed 's|^\./|made: |' | sort)
