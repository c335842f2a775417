#!/usr/bin/env bash
# The vocabulary rename on a small tree of its own (a git repository with the script): names in
# code and comments, include paths and build lists follow; the sound bank's recording names in
# strings stay; a second run changes nothing; the check finds the old names before and none after.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
t=$work/tree
mkdir -p "$t/scripts" "$t/src/shell" "$t/src/platform" "$t/src/sound" "$t/tests/tools" "$t/tests/platform"
cp "$here/scripts/rename-vocabulary.py" "$t/scripts/"
printf 'brinwick_test(dinput_test SOURCES dinput_test.cpp LIBS brinwick_platform)\n' >"$t/tests/platform/CMakeLists.txt"
printf '# Suites for the tools.\n' >"$t/tests/tools/CMakeLists.txt"
printf '// DIK codes.\n#include "platform/dinput.h"\nTEST(DInput, BltFastSkipsTheKey) { EXPECT_EQ(plat::DIK_LCONTROL, 0x1D); }\n' \
  >"$t/tests/platform/dinput_test.cpp"
printf '#pragma once\n// The DIK code of a key (the DirectInput 8 stand-in).\nconstexpr int DIK_LCONTROL = 0x1D;\n' >"$t/src/platform/dinput.h"
cat >"$t/src/shell/main_form.h" <<'CODE'
// The main window TForm1.
#pragma once
#include "platform/dinput.h"
class TForm1 {
 public:
  void ApplicationEvents1Idle(bool& done);
  plat::HResult BltFast(int x, int y);
  int FKeyboard = 0;
  const char* song = "sound/1.xm";
  const char* message = "Cannot open file TForm1.dat";
  unsigned colour = plat::RGB(1, 2, 3);  // an RGB colour
};
CODE
cat >"$t/src/sound/recordings.cpp" <<'CODE'
// In bank order: CheckMenu, Loose, Snarad.
const char* kNames[] = {"CheckMenu", "Loose", "Snarad", "Bomba", "Expl", "Vert"};
int Ids[] = {effect::CheckMenu, effect::Loose, effect::Snarad, effect::Vert};
constexpr long kBig = 1'000'000;  // a digit separator is no character literal: TPulya here is code
char c = 'x';
bool IsVertical = true;
CODE
(cd "$t" && git init -q && git add -A && git -c user.email=t@t -c user.name=t commit -qm fixture)

status=0
(cd "$t" && python3 scripts/rename-vocabulary.py --check >"$work/check-before.txt") || status=$?
[ "$status" -eq 1 ] || fail "the check found nothing in the old tree (status $status)"
grep -q 'src/shell/main_form.h:4: TForm1' "$work/check-before.txt" || fail "check: $(cat "$work/check-before.txt")"

(cd "$t" && python3 scripts/rename-vocabulary.py >"$work/table.md" 2>"$work/run.txt")
grep -q '| `TForm1` | `MainWindow` |' "$work/table.md" || fail "the table lacks TForm1: $(head "$work/table.md")"
grep -q '| `DIK_LCONTROL` | `kScanLeftCtrl` |' "$work/table.md" || fail "the table lacks the expanded family"

h=$t/src/shell/main_window.h
[ -f "$h" ] && [ ! -e "$t/src/shell/main_form.h" ] || fail "main_form.h was not moved"
[ -f "$t/src/platform/input_devices.h" ] && [ -f "$t/tests/platform/input_devices_test.cpp" ] || fail "dinput files not moved"
expect() { grep -qF -- "$2" "$1" || fail "$(basename "$1") lacks: $2"$'\n'"$(cat "$1")"; }
expect "$h" '// The main window MainWindow.'
expect "$h" '#include "platform/input_devices.h"'
expect "$h" 'class MainWindow {'
expect "$h" 'void OnIdle(bool& done);'
expect "$h" 'plat::StatusCode BlitAt(int x, int y);'
expect "$h" 'int KeyboardDevice = 0;'
expect "$h" '"sound/1.xm"'
expect "$h" '"Cannot open file MainWindow.dat"'
expect "$h" 'unsigned colour = plat::MakeRgb(1, 2, 3);  // an RGB colour'
r=$t/src/sound/recordings.cpp
expect "$r" '// In bank order: MenuClick, Lose, ShellShot.'
expect "$r" '{"CheckMenu", "Loose", "Snarad", "Bomba", "Expl", "Vert"}'
expect "$r" '{effect::MenuClick, effect::Lose, effect::ShellShot, effect::Rotor}'
expect "$r" "1'000'000;  // a digit separator is no character literal: Projectile here is code"
expect "$r" 'bool IsVertical = true;'
expect "$t/src/platform/input_devices.h" '// The scan code of a key.'
expect "$t/src/platform/input_devices.h" 'constexpr int kScanLeftCtrl = 0x1D;'
expect "$t/tests/platform/input_devices_test.cpp" 'TEST(InputDevices, BlitAtSkipsTheKey) { EXPECT_EQ(plat::kScanLeftCtrl, 0x1D); }'
expect "$t/tests/platform/CMakeLists.txt" 'brinwick_test(input_devices_test SOURCES input_devices_test.cpp LIBS brinwick_platform)'
expect "$t/tests/tools/CMakeLists.txt" 'add_test(NAME old_names_test'
[ -x "$t/tests/tools/old_names_test.sh" ] || fail "the old-names test was not added"

(cd "$t" && git add -A && git -c user.email=t@t -c user.name=t commit -qm renamed)
(cd "$t" && python3 scripts/rename-vocabulary.py >/dev/null 2>&1)
[ -z "$(cd "$t" && git status --porcelain)" ] || fail "a second run changed: $(cd "$t" && git status --porcelain)"
(cd "$t" && sh tests/tools/old_names_test.sh) || fail "the old-names test finds old names after the rename"

# An old name written again (as another branch's new code would) is found by the old-names test.
printf '// TForm1 again\n' >>"$h"
status=0
(cd "$t" && sh tests/tools/old_names_test.sh >"$work/check-after.txt") || status=$?
[ "$status" -eq 1 ] && grep -q 'main_window.h:13: TForm1' "$work/check-after.txt" ||
  fail "a new TForm1 was not found (status $status): $(cat "$work/check-after.txt")"
echo "renamed, idempotent, checked"
