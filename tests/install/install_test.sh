#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user finds
# there: the program runs, the manual page renders without a warning, the
# desktop entry and its icon are valid and the examples are there, with the
# keypad firmware when the build made it.
#   install_test.sh BUILD_DIR [FIRMWARE_IHX]
set -euo pipefail
build="$1"
firmware="${2:-}"
for tool in man desktop-file-validate; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed (make deps installs it)"
    exit 77
  fi
done
prefix="$(mktemp -d "${TMPDIR:-/tmp}/tamrix-install-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"

[ -x "$prefix/bin/tamrix" ] || fail "no program at bin/tamrix"
version="$("$prefix/bin/tamrix" --version)"
[ "$version" = "tamrix 1.0.0" ] || fail "--version says: $version"

page="$prefix/share/man/man1/tamrix.1"
[ -f "$page" ] || fail "no manual page at share/man/man1/tamrix.1"
text="$(MANWIDTH=80 man --warnings -l -P cat "$page" 2> "$prefix/man.err")" || fail "man -l failed"
[ ! -s "$prefix/man.err" ] || fail "man -l warns: $(cat "$prefix/man.err")"
for section in SYNOPSIS OPTIONS "KEYS IN VIEW MODE" "KEYS IN EDIT MODE" "KEY SCRIPTS" "EXIT STATUS" FILES; do
  grep -q "^$section" <<< "$text" || fail "the manual page has no section $section"
done
# Every option the program accepts is in the manual page.
for option in $("$prefix/bin/tamrix" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -q -- "$option" <<< "$text" || fail "the manual page does not mention $option"
done

entry="$prefix/share/applications/tamrix.desktop"
[ -f "$entry" ] || fail "no desktop entry at share/applications/tamrix.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
grep -q '^Exec=tamrix ' "$entry" || fail "the desktop entry does not start tamrix"

# The icon the entry names is in the icon theme every desktop looks in, as
# a 48 x 48 PNG.
grep -qx 'Icon=tamrix' "$entry" || fail "the desktop entry names no icon tamrix"
icon="$prefix/share/icons/hicolor/48x48/apps/tamrix.png"
[ -f "$icon" ] || fail "no icon at share/icons/hicolor/48x48/apps/tamrix.png"
# The PNG signature, then the IHDR chunk with the width and the height.
header="$(od -A n -t x1 -N 24 "$icon" | tr -d ' \n')"
[ "$header" = "89504e470d0a1a0a0000000d494844520000003000000030" ] ||
  fail "the icon is no 48 x 48 PNG (header $header)"

# The file types the entry opens are those the MIME package defines, and
# the package is one the shared MIME database takes.
mime="$prefix/share/mime/packages/tamrix.xml"
[ -f "$mime" ] || fail "no MIME package at share/mime/packages/tamrix.xml"
for type in application/x-tamrix-hsi application/x-tamrix-hso; do
  grep -q "^MimeType=.*$type;" "$entry" || fail "the desktop entry lacks MimeType $type"
  grep -q "<mime-type type=\"$type\">" "$mime" || fail "the MIME package lacks $type"
done
for glob in '*.hsi' '*.hso'; do
  grep -qF "<glob pattern=\"$glob\"/>" "$mime" || fail "the MIME package lacks $glob"
done
if command -v update-mime-database > /dev/null; then
  XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime" 2> "$prefix/mime.err" ||
    fail "update-mime-database rejects the package: $(cat "$prefix/mime.err")"
  [ ! -s "$prefix/mime.err" ] || fail "update-mime-database warns: $(cat "$prefix/mime.err")"
  grep -q '^application/x-tamrix-hso:\*\.hso$' "$prefix/share/mime/globs" ||
    fail "the MIME database does not map *.hso"
fi
if command -v xmllint > /dev/null; then
  xmllint --noout "$mime" || fail "the MIME package is no well-formed XML"
fi

examples="$prefix/share/doc/tamrix/examples"
for example in DEMO.HSI DEMO.HSO KEYPAD.HSI README.md keypad/keypad.c; do
  [ -f "$examples/$example" ] || fail "no example $example"
done
if [ -n "$firmware" ]; then
  [ -f "$examples/keypad.ihx" ] || fail "no example firmware keypad.ihx"
  cmp -s "$firmware" "$examples/keypad.ihx" || fail "the installed keypad.ihx is not the one built"
  # Intel HEX: records only, ended by the end-of-file record.
  if grep -qv '^:' "$examples/keypad.ihx"; then fail "keypad.ihx holds a line that is no HEX record"; fi
  [ "$(tail -n 1 "$examples/keypad.ihx" | tr -d '\r')" = ":00000001FF" ] ||
    fail "keypad.ihx does not end with the end-of-file record"
fi
# The installed program reads the installed stimulus.
"$prefix/bin/tamrix" --convert "$examples/KEYPAD.HSI" "$prefix/keypad.vcd" ||
  fail "the installed program failed to convert KEYPAD.HSI"
# The installed program loads an installed example.
shot="$prefix/screen.png"
"$prefix/bin/tamrix" --headless --keys '{Enter}' --screenshot "$shot" \
  "$examples/DEMO.HSO" || fail "the installed program failed on DEMO.HSO"
[ -s "$shot" ] || fail "no screenshot from the installed program"
echo "install into $prefix: program, manual page, desktop entry and examples found"
