#!/usr/bin/env python3
"""Renames the code's borrowed vocabulary to names of its own, in one pass over the tree.

usage: scripts/rename-vocabulary.py [--dry-run] [--table] [--check]

  (no option)  moves the files (git mv), rewrites every identifier, include path and source list,
               adds the old-names test and prints the old -> new table as markdown
  --dry-run    prints what would change (files and counts) and the table; changes nothing
  --table      prints the table only
  --check      exits 1 and lists every place where an old name is still found (the old-names
               test runs this); 0 when there is none

The table is below: whole identifiers (WORDS), families of constants given by their prefix
(PREFIXES, expanded against the names found in the tree), parts of longer identifiers such as
test names (PARTS), and file moves (MOVES). Identifiers are matched on identifier boundaries
in code, comments and literals, and file paths wherever they are named, so that includes and
paths named in tests follow their files. The program's own texts (messages, the pack's record
and picture names, the modules' file names) hold none of the old names, except the sound bank's
recording names, which string and character literals keep (KEPT_IN_STRINGS); PHRASES rewrite
comments only. Running it again on a renamed tree changes nothing, and a tree with more
code than today's (other branches' files using the old names) is renamed as a whole.
"""

import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SELF = os.path.relpath(os.path.abspath(__file__), ROOT)
# The script and its own suite, whose fixture is written in the old names, are left as they are.
LEFT_ALONE = {SELF, "tests/tools/rename_vocabulary_test.sh"}

# Folders and top-level files whose text names code.
TREES = ["src", "tests", "tools", "server", "scripts", "docs", "packaging", ".ci", "web", "debian"]
TOP_FILES = ["CMakeLists.txt", "README.md", "test", "play"]
TEXT_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp", ".inl", ".txt", ".cmake", ".sh", ".py", ".md", ".in",
                 ".js", ".ts", ".json", ".html", ".css", ".service", ".default"}
C_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp", ".inl"}

OLD_NAMES_TEST = "tests/tools/old_names_test.sh"
OLD_NAMES_CMAKE = "tests/tools/CMakeLists.txt"

# ---------------------------------------------------------------------------------------------
# The table. Each row: old, new, what it is.

WORDS = [
    # The main program object and its parts.
    ("TForm1", "MainWindow", "type: the main program object"),
    ("FormEvents", "WindowEvents", "type: what the window's events call"),
    ("FakeForm", "FakeWindow", "test type"),
    ("FormCreate", "OnCreate", "function"),
    ("ApplicationEvents1Idle", "OnIdle", "function"),
    ("ApplicationEvents1Activate", "OnActivate", "function"),
    ("ApplicationEvents1Deactivate", "OnDeactivate", "function"),
    ("ApplicationEvents1Restore", "OnRestore", "function"),
    ("FormCloseQuery", "OnCloseQuery", "function"),
    ("FormCanResize", "OnCanResize", "function"),
    ("FormKeyDown", "OnKeyDown", "function"),
    ("FormMouseDown", "OnMouseDown", "function"),
    ("FormMouseMove", "OnMouseMove", "function"),
    ("FormMousePlaced", "OnMousePlaced", "function"),
    ("DikFromScancode", "KeyCodeFromScancode", "function"),
    ("FormMouseWheelDown", "OnWheelDown", "function"),
    ("FormMouseWheelUp", "OnWheelUp", "function"),
    ("FormSysCommand", "OnSystemCommand", "function"),
    ("FormWindowMoved", "OnWindowMoved", "function"),
    ("FormGamepadRemoved", "OnPadRemoved", "function"),
    ("FormDestroy", "Shutdown", "function"),
    ("CreateForm", "AttachWindow", "function"),
    ("SC_MAXIMIZE", "kMaximizeCommand", "constant"),
    ("FSnapshot", "SnapshotSurface", "field"),
    ("FPrimary", "ScreenSurface", "field"),
    ("FFrame", "FrameSurface", "field"),
    ("FFrameStartTick", "FrameStartTick", "field"),
    ("FLastFrameTick", "LastFrameTick", "field"),
    ("FClipper", "WindowClipper", "field"),
    ("FDirectDraw", "ActiveDisplay", "field"),
    ("FDirectInput", "InputSystem", "field"),
    ("FKeyboard", "KeyboardDevice", "field"),
    ("FMouse", "MouseDevice", "field"),
    ("FActive", "WindowActive", "field"),
    ("DXWaveList1", "SoundBank", "field: the sound bank"),
    ("MusicPlayer1", "SongPlayer", "field: the music player"),
    # The game's objects.
    ("TGame", "GameSession", "type"),
    ("TMap", "GameMap", "type"),
    ("TMyShip", "PlayerShipUnit", "type: the player's ship"),
    ("TEnemyShip", "EnemyUnit", "type"),
    ("TEnemyEngine", "EnemyForce", "type: the units in play and their arrivals"),
    ("THit", "HitMark", "type"),
    ("TBonus", "BonusCrate", "type"),
    ("TGunner", "GunMount", "type: a gun on its owner"),
    ("TPulya", "Projectile", "type: the bullet and the shell in flight"),
    ("TRegion", "PixelRegion", "type"),
    ("TPoint", "PicturePoint", "type"),
    # The widgets.
    ("TDDButton", "MenuButton", "type"),
    ("TDDToggleButton", "ToggleButton", "type"),
    ("TDDBtnCollection", "ButtonMenu", "type"),
    ("TDDTextBtnCollection", "DialogButtons", "type"),
    ("TDDOptBtnCollection", "OptionRows", "type"),
    ("TDDEdit", "TextField", "type"),
    ("TDDProgress", "ProgressBar", "type"),
    # The sound effects.
    ("CheckMenu", "MenuClick", "constant: effect"),
    ("Loose", "Lose", "constant: effect"),
    ("Snarad", "ShellShot", "constant: effect"),
    ("Bomba", "BombDrop", "constant: effect"),
    ("Expl", "Explosion", "constant: effect"),
    ("Vert", "Rotor", "constant: effect"),
    # The display (surfaces).
    ("ddraw", "video", "field and parameter (the file is display.h)"),
    ("DirectDraw", "DisplayDevice", "type: the display object"),
    ("TestDirectDraw", "TestDisplayDevice", "test type"),
    ("ddrawCreated", "videoCreated", "field"),
    ("HResult", "StatusCode", "type: a call's result"),
    ("DD_OK", "kOk", "constant"),
    ("E_FAIL", "kFailed", "constant"),
    ("DDERR_INVALIDPARAMS", "kInvalidParams", "constant"),
    ("DDERR_OUTOFMEMORY", "kOutOfMemory", "constant"),
    ("DDERR_SURFACELOST", "kSurfaceLost", "constant"),
    ("DDERR_SURFACEBUSY", "kSurfaceBusy", "constant"),
    ("DDERR_WASSTILLDRAWING", "kStillDrawing", "constant"),
    ("DDERR_NOCOLORKEY", "kNoColorKey", "constant"),
    ("DDERR_DCALREADYCREATED", "kCanvasAlreadyBorrowed", "constant"),
    ("DDERR_NOTLOCKED", "kNotLocked", "constant"),
    ("Blt", "BlitRect", "function: the scaling, filling, keyed blit"),
    ("BltFast", "BlitAt", "function: the 1:1 copy to a point"),
    ("StretchBlt", "StretchBlit", "function"),
    ("DDBLT_COLORFILL", "kBlitFill", "constant"),
    ("DDBLT_KEYSRC", "kBlitKeyed", "constant"),
    ("DDBLT_WAIT", "kBlitWait", "constant"),
    ("DDBLTFAST_NOCOLORKEY", "kBlitAtOpaque", "constant"),
    ("DDBLTFAST_SRCCOLORKEY", "kBlitAtKeyed", "constant"),
    ("DDBLTFAST_WAIT", "kBlitAtWait", "constant"),
    ("DDBLTFAST_DONOTWAIT", "kBlitAtNoWait", "constant"),
    ("DDLOCK_WAIT", "kLockWait", "constant"),
    ("DDSD_", "kDesc", "constant family (in comments)"),
    ("DDSD_CAPS", "kDescCaps", "constant"),
    ("DDSD_HEIGHT", "kDescHeight", "constant"),
    ("DDSD_WIDTH", "kDescWidth", "constant"),
    ("DDSCAPS_", "kSurfaceKind", "constant family (in comments)"),
    ("DDSCAPS_OFFSCREENPLAIN", "kSurfaceKindOffscreen", "constant"),
    ("DDSCAPS_PRIMARYSURFACE", "kSurfaceKindScreen", "constant"),
    ("DDSCL_FULLSCREEN", "kDisplayFullScreen", "constant"),
    ("DDSCL_ALLOWREBOOT", "kDisplayAllowReboot", "constant"),
    ("DDSCL_NORMAL", "kDisplayWindowed", "constant"),
    ("DDSCL_EXCLUSIVE", "kDisplayExclusive", "constant"),
    ("SetCooperativeLevel", "SetAccessLevel", "function"),
    ("PrimarySurface", "ScreenSurfaceImpl", "type: the visible screen's surface"),
    ("GetDC", "BorrowCanvas", "function"),
    ("ReleaseDC", "ReturnCanvas", "function"),
    ("DcBorrowed", "CanvasBorrowed", "function"),
    ("dcBorrowed_", "canvasBorrowed_", "field"),
    # Colours.
    ("ColorRef", "Rgb", "type: a colour 0x00BBGGRR"),
    ("CLR_INVALID", "kNoColour", "constant"),
    ("PixelFromColorRef", "PixelFromRgb", "function"),
    ("ColorRefFromPixel", "RgbFromPixel", "function"),
    # Drawing on a surface (text, shapes).
    ("gdi", "drawing", "file stem"),
    ("GDI", "canvas", "word (comments)"),
    ("gdi_font", "fonts", "file stem"),
    ("DeviceContext", "Canvas", "type"),
    ("MemoryDC", "BitmapSource", "type"),
    ("LogFont", "FontRequest", "type"),
    ("FW_NORMAL", "kWeightNormal", "constant"),
    ("FW_BOLD", "kWeightBold", "constant"),
    ("FW_EXTRABOLD", "kWeightExtraBold", "constant"),
    ("TRANSPARENT", "kBackTransparent", "constant"),
    ("OPAQUE", "kBackOpaque", "constant"),
    ("SetBkColor", "SetBackColour", "function"),
    ("SetBkMode", "SetBackMode", "function"),
    ("bkColor_", "backColour_", "field"),
    ("bkMode_", "backMode_", "field"),
    ("TextOut", "DrawString", "function"),
    ("GetTextExtent", "MeasureString", "function"),
    ("GetTextMetrics", "GetFontMetrics", "function"),
    ("aveCharWidth", "averageCharWidth", "field"),
    ("CreateFontIndirect", "Font", "word (comments)"),
    ("CreateCompatibleDC", "BitmapSource", "word (comments)"),
    # The pack's pictures onto surfaces.
    ("ddutil", "pack_pictures", "file stem"),
    ("Ddutil", "PackPictures", "word"),
    # Input.
    ("dinput", "input_devices", "file stem"),
    ("DirectInput", "InputSystem", "word"),
    ("DI_OK", "kInputOk", "constant"),
    ("DI_NOEFFECT", "kInputUnchanged", "constant"),
    ("DI_BUFFEROVERFLOW", "kInputEventsDropped", "constant"),
    ("DIERR_INPUTLOST", "kInputLost", "constant"),
    ("DIERR_NOTACQUIRED", "kInputNotAcquired", "constant"),
    ("DISCL_EXCLUSIVE", "kAccessExclusive", "constant"),
    ("DISCL_NONEXCLUSIVE", "kAccessShared", "constant"),
    ("DISCL_FOREGROUND", "kAccessForeground", "constant"),
    ("DISCL_BACKGROUND", "kAccessBackground", "constant"),
    ("DIK", "scan", "word: the keyboard device's key codes"),
    ("dik", "scanCode", "parameter"),
    ("SysKeyboard", "Keyboard", "constant: device kind"),
    ("SysMouse", "Mouse", "constant: device kind"),
    ("GUID_SysKeyboard", "DeviceKind::Keyboard", "word (comments)"),
    ("GUID_SysMouse", "DeviceKind::Mouse", "word (comments)"),
    ("DeviceObjectData", "InputEvent", "type: one buffered device event"),
    ("dwOfs", "code", "field"),
    ("dwData", "value", "field"),
    ("dwTimeStamp", "time", "field"),
    ("dwSequence", "sequence", "field"),
    ("uAppData", "appData", "field"),
    ("lX", "dx", "field"),
    ("lY", "dy", "field"),
    ("lZ", "dz", "field"),
    ("rgbButtons", "buttons", "field"),
    ("kKeyDown", "kPressed", "constant"),
    ("ssShift", "kHeldShift", "constant"),
    ("ssAlt", "kHeldAlt", "constant"),
    ("ssCtrl", "kHeldCtrl", "constant"),
    ("ssLeft", "kHeldLeft", "constant"),
    ("ssRight", "kHeldRight", "constant"),
    ("ssMiddle", "kHeldMiddle", "constant"),
    ("ssRepeat", "kRepeated", "constant"),
    # Sound.
    ("dsound", "sound_device", "file stem"),
    ("DirectSound", "sound device", "word (comments)"),
    ("DS_OK", "kSoundOk", "constant"),
    ("DSERR_INVALIDPARAM", "kSoundInvalidParam", "constant"),
    ("DSBPAN_LEFT", "kPanLeft", "constant"),
    ("DSBPAN_CENTER", "kPanCentre", "constant"),
    ("DSBPAN_RIGHT", "kPanRight", "constant"),
    ("DSBVOLUME_MIN", "kVolumeSilent", "constant"),
    ("DSBVOLUME_MAX", "kVolumeFull", "constant"),
    # The system services.
    ("GetTickCount", "TickCount", "function"),
    # The shell's folder of small shared routines.
    ("OtherFunc", "Shared routines", "word (comments)"),
    ("DXCtrl", "Widgets", "word (comments)"),
    # Files whose stem is an identifier in the build lists.
    ("main_form", "main_window", "file stem"),
    ("main_form_test", "main_window_test", "test"),
    ("dinput_test", "input_devices_test", "test"),
    ("gdi_test", "drawing_test", "test"),
    ("ddutil_test", "pack_pictures_test", "test"),
    ("primary_test", "screen_surface_test", "test"),
]

# Constant families: every identifier OLD_PREFIX + NAME found in the tree becomes NEW_PREFIX +
# Name in our words (DIK_LCONTROL -> kScanLeftCtrl, VK_ESCAPE -> kKeyCodeEscape).
PREFIXES = [
    ("DIK_", "kScan", "constant: the keyboard device's key code"),
    ("VK_", "kKeyCode", "constant: the window's key code"),
]

# Parts of longer identifiers (test names): replaced where they stand as a word of the
# identifier (upper-case start, followed by an upper-case letter, a digit, _ or its end).
PARTS = [
    ("TForm1", "MainWindow"),
    ("BltFast", "BlitAt"),
    ("StretchBlt", "StretchBlit"),
    ("Blt", "BlitRect"),
    ("Snarad", "ShellShot"),
    ("Bomba", "BombDrop"),
    ("Loose", "Lose"),
    ("Vert", "Rotor"),
    ("Pulya", "Projectile"),
    ("DirectDraw", "DisplayDevice"),
    ("DirectInput", "InputSystem"),
    ("ColorRef", "Rgb"),
    ("Gdi", "Canvas"),
    ("DInput", "InputDevices"),
    ("DDraw", "Display"),
]

# Phrases of comments that describe the code as a copy of another system's interfaces; replaced
# before the words (exact text, in code and comments only).
PHRASES = [
    (" (the DirectDraw stand-in)", ""),
    (" (DirectDraw 7 stand-in)", ""),
    (" (the DirectInput 8 stand-in)", ""),
    (" (the DirectSound wave-list stand-in)", ""),
    (" (the window-framework stand-in)", ""),
    ("Inside the GDI stand-in:", "Inside the drawing routines:"),
    ("Fonts for the GDI stand-in:", "Fonts for the drawing routines:"),
    ("The GDI stand-in:", "The drawing routines:"),
    ("// GDI stand-in:", "// Drawing routines:"),
    ("through the GDI stand-in", "through the drawing routines"),
    ("and so does DIK.", "and so do the scan codes."),
    ("reads (DIK).", "reads (scan codes)."),
    (" (unit main)", ""),
    (" (unit Game)", ""),
    (" (unit DXCtrl)", ""),
    (" (CreateFontIndirect)", ""),
    (" (CreateCompatibleDC)", ""),
    ("wave-list order", "sound-bank order"),
    ("wave-list name", "sound-bank name"),
    ("the wave list on the sound device", "the sound bank on the sound device"),
    ("The wave list and its mixer", "The sound bank and its mixer"),
]

# Functions renamed only where they are called (followed by an opening parenthesis): as words
# they are also ordinary English in comments ("an RGB PNG").
CALLS = [
    ("RGB", "MakeRgb", "function: a colour from its red, green and blue"),
]
CALL_REGEX = re.compile(r"(?<![A-Za-z0-9_])(" + "|".join(re.escape(o) for o, _, _ in CALLS) + r")(?=\s*\()")
CALL_MAP = {o: n for o, n, _ in CALLS}

# Names that inside a string or character literal are the program's own and stay: the sound
# bank's recordings are named so in the forge and in the suites that look them up.
KEPT_IN_STRINGS = {"CheckMenu", "Loose", "Snarad", "Bomba", "Expl", "Vert"}

# File moves (git mv), old -> new, from the top of the tree.
MOVES = [
    ("src/shell/main_form.h", "src/shell/main_window.h"),
    ("src/shell/main_form.cpp", "src/shell/main_window.cpp"),
    ("tests/shell/main_form_test.cpp", "tests/shell/main_window_test.cpp"),
    ("src/platform/ddraw.h", "src/platform/display.h"),
    ("src/platform/dinput.h", "src/platform/input_devices.h"),
    ("src/platform/dinput.cpp", "src/platform/input_devices.cpp"),
    ("tests/platform/dinput_test.cpp", "tests/platform/input_devices_test.cpp"),
    ("src/platform/dsound.h", "src/platform/sound_device.h"),
    ("src/platform/dsound.cpp", "src/platform/sound_device.cpp"),
    ("src/platform/gdi.h", "src/platform/drawing.h"),
    ("src/platform/gdi.cpp", "src/platform/drawing.cpp"),
    ("tests/platform/gdi_test.cpp", "tests/platform/drawing_test.cpp"),
    ("src/platform/gdi_font.h", "src/platform/fonts.h"),
    ("src/platform/gdi_font.cpp", "src/platform/fonts.cpp"),
    ("src/platform/primary.h", "src/platform/screen_surface.h"),
    ("src/platform/primary.cpp", "src/platform/screen_surface.cpp"),
    ("tests/platform/primary_test.cpp", "tests/platform/screen_surface_test.cpp"),
    ("src/graphics/ddutil.h", "src/graphics/pack_pictures.h"),
    ("src/graphics/ddutil.cpp", "src/graphics/pack_pictures.cpp"),
    ("tests/graphics/ddutil_test.cpp", "tests/graphics/pack_pictures_test.cpp"),
]

# ---------------------------------------------------------------------------------------------

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# C and C++ tokens that matter here: comments, string and character literals (raw strings and
# prefixes included), numbers (whose digit separators are not character literals).
C_TOKEN = re.compile(
    r"(?P<comment>//[^\n]*|/\*[\s\S]*?\*/)"
    r"|(?P<string>(?:u8|u|U|L)?R\"(?P<delim>[^()\\\s]{0,16})\([\s\S]*?\)(?P=delim)\""
    r"|(?:u8|u|U|L)?\"(?:\\.|[^\"\\\n])*\""
    r"|(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')"
    r"|(?P<number>\.?[0-9](?:[eEpP][+-]|[A-Za-z0-9_.']|'(?=[0-9A-Za-z]))*)"
    r"|(?P<ident>[A-Za-z_][A-Za-z0-9_]*)")


def run(*args):
    return subprocess.run(args, cwd=ROOT, check=True, capture_output=True, text=True).stdout


def tracked_files():
    out = run("git", "ls-files", "-z", "--", *TREES, *TOP_FILES)
    files = [f for f in out.split("\0") if f]
    result = []
    for f in files:
        if f in LEFT_ALONE or not os.path.isfile(os.path.join(ROOT, f)):
            continue
        base = os.path.basename(f)
        _, ext = os.path.splitext(base)
        if ext in TEXT_SUFFIXES or base in ("CMakeLists.txt", "test", "play", "run") or f in TOP_FILES:
            result.append(f)
    return sorted(set(result))


def split_c(text):
    """(is_literal, piece) pieces of a C or C++ text; literals are string and char literals."""
    pieces, last = [], 0
    for m in C_TOKEN.finditer(text):
        if m.lastgroup == "string":
            if m.start() > last:
                pieces.append((False, text[last:m.start()]))
            pieces.append((True, m.group(0)))
            last = m.end()
    if last < len(text):
        pieces.append((False, text[last:]))
    return pieces


# Key names of the families in our words (the rest in mixed case: ESCAPE -> Escape).
KEY_WORDS = {
    "LCONTROL": "LeftCtrl", "RCONTROL": "RightCtrl", "CONTROL": "Ctrl", "LSHIFT": "LeftShift",
    "RSHIFT": "RightShift", "LMENU": "LeftAlt", "RMENU": "RightAlt", "MENU": "Alt",
    "LWIN": "LeftSuper", "RWIN": "RightSuper", "APPS": "Menu", "LBRACKET": "LeftBracket",
    "RBRACKET": "RightBracket", "NUMPADENTER": "NumpadEnter", "PRIOR": "PageUp", "NEXT": "PageDown",
    "BACK": "Backspace", "RETURN": "Enter", "CAPITAL": "CapsLock", "SCROLL": "ScrollLock",
    "NUMLOCK": "NumLock", "SYSRQ": "SysRq", "MULTIPLY": "NumpadMultiply", "SUBTRACT": "NumpadMinus",
    "ADD": "NumpadPlus", "DECIMAL": "NumpadPeriod", "DIVIDE": "NumpadDivide",
}


def camel(name):
    if name in KEY_WORDS:
        return KEY_WORDS[name]
    return "".join(part[:1].upper() + part[1:].lower() for part in name.split("_") if part)


def expand_prefixes(texts):
    found = set()
    for text in texts:
        for ident in IDENT.findall(text):
            for old, _, _ in PREFIXES:
                if ident.startswith(old) and len(ident) > len(old):
                    found.add(ident)
    rows = []
    for ident in sorted(found):
        for old, new, what in PREFIXES:
            if ident.startswith(old):
                rows.append((ident, new + camel(ident[len(old):]), what))
    return rows


def build_word_map(rows):
    mapping = {}
    for old, new, _ in rows:
        if old in mapping and mapping[old] != new:
            sys.exit(f"rename-vocabulary: {old} is given two new names")
        mapping[old] = new
    return mapping


def word_regex(mapping):
    names = sorted(mapping, key=len, reverse=True)
    return re.compile(r"(?<![A-Za-z0-9_])(" + "|".join(map(re.escape, names)) + r")(?![A-Za-z0-9_])")


PART_REGEX = re.compile(r"(" + "|".join(re.escape(o) for o, _ in sorted(PARTS, key=lambda p: -len(p[0]))) +
                        r")(?=[A-Z0-9_]|$)")
PART_MAP = dict(PARTS)


def rename_parts(ident):
    def sub(m):
        start = m.start()
        # A word of the identifier: at its start or after a lower-case letter or digit.
        if start > 0 and not (ident[start - 1].islower() or ident[start - 1].isdigit()):
            return m.group(0)
        return PART_MAP[m.group(0)]
    return PART_REGEX.sub(sub, ident)


def path_rules():
    """(regex, new) pairs for the moved files: the path from the top, the path below src/ or
    tests/ (as includes give it), and in CMake lists the bare file name."""
    rules = []
    for old, new in MOVES:
        forms = [(old, new)]
        for top in ("src/", "tests/", "tools/", "server/"):
            if old.startswith(top):
                forms.append((old[len(top):], new[len(top):]))
        forms.append((os.path.basename(old), os.path.basename(new)))
        for o, n in forms:
            rules.append((re.compile(r"(?<![A-Za-z0-9_.-])" + re.escape(o) + r"(?![A-Za-z0-9_])"), n))
    return rules


def rewrite(text, is_c, words_re, mapping, paths):
    count = 0
    for rx, new in paths:
        text, n = rx.subn(new, text)
        count += n

    def plain(piece, literal=False):
        nonlocal count
        if not literal:
            for old, new in PHRASES:
                count += piece.count(old)
                piece = piece.replace(old, new)

        def word(m):
            nonlocal count
            if literal and m.group(1) in KEPT_IN_STRINGS:
                return m.group(0)
            count += 1
            return mapping[m.group(1)]
        piece = words_re.sub(word, piece)

        def call(m):
            nonlocal count
            count += 1
            return CALL_MAP[m.group(1)]
        piece = CALL_REGEX.sub(call, piece)

        def part(m):
            nonlocal count
            ident = m.group(0)
            if literal and ident in KEPT_IN_STRINGS:
                return ident
            new = rename_parts(ident)
            if new != ident:
                count += 1
            return new
        return IDENT.sub(part, piece)

    if not is_c:
        return plain(text), count
    out = []
    for literal, piece in split_c(text):
        out.append(plain(piece, literal))
    return "".join(out), count


def leftovers(files, words_re):
    """(file, line, name) of every old name still found outside string literals."""
    found = []
    move_olds = {old for old, _ in MOVES}
    for f in files:
        if f in move_olds:
            found.append((f, 0, "file " + f))
        if f == OLD_NAMES_TEST:
            continue
        text = open(os.path.join(ROOT, f), encoding="utf-8", errors="surrogateescape").read()
        is_c = os.path.splitext(f)[1] in C_SUFFIXES
        pieces = split_c(text) if is_c else [(False, text)]
        pos = 0
        for literal, piece in pieces:
            hits = [(m.start(), m.group(1)) for m in words_re.finditer(piece)]
            hits += [(m.start(), m.group(1) + "(") for m in CALL_REGEX.finditer(piece)]
            for m in IDENT.finditer(piece):
                if rename_parts(m.group(0)) != m.group(0):
                    hits.append((m.start(), m.group(0)))
            for at, name in hits:
                if not (literal and name in KEPT_IN_STRINGS):
                    found.append((f, text.count("\n", 0, pos + at) + 1, name))
            pos += len(piece)
    return found


def print_table(rows, out=sys.stdout):
    out.write("| Old name | New name | What |\n|---|---|---|\n")
    for old, new, what in rows:
        out.write(f"| `{old}` | `{new}` | {what} |\n")
    for old, new, what in CALLS:
        out.write(f"| `{old}` | `{new}` | {what} |\n")
    for old, new in MOVES:
        out.write(f"| `{old}` | `{new}` | file |\n")
    for old, new in PARTS:
        out.write(f"| `…{old}…` | `…{new}…` | part of a longer name (test names) |\n")


def check_table(rows):
    """The table cannot undo or chain itself: no new name is an old one, no new name holds an
    old part, so that a second run finds nothing to do."""
    olds = {old for old, _, _ in rows}
    problems = []
    for old, new, _ in rows:
        for ident in IDENT.findall(new):
            if ident in olds:
                problems.append(f"{old} -> {new}: {ident} is itself renamed")
            if rename_parts(ident) != ident:
                problems.append(f"{old} -> {new}: {ident} holds a renamed part")
    for old, new in MOVES:
        if any(new == o for o, _ in MOVES):
            problems.append(f"{new} is moved again")
    if problems:
        sys.exit("rename-vocabulary: the table is inconsistent:\n  " + "\n  ".join(problems))


OLD_NAMES_SCRIPT = """#!/bin/sh
# Fails when a name of the code's old vocabulary is found in the tree again (the list is the
# rename script's table; the script itself is left out).
set -eu
cd "$(dirname "$0")/../.."
exec python3 scripts/rename-vocabulary.py --check
"""
OLD_NAMES_CTEST = """# The code's old vocabulary stays out of the tree (the rename script's table).
add_test(NAME old_names_test COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/old_names_test.sh)
set_tests_properties(old_names_test PROPERTIES LABELS unit)
"""


def add_old_names_test(dry):
    path = os.path.join(ROOT, OLD_NAMES_TEST)
    if not os.path.exists(path):
        if dry:
            print(f"would add {OLD_NAMES_TEST}")
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(OLD_NAMES_SCRIPT)
            os.chmod(path, 0o755)
            run("git", "add", OLD_NAMES_TEST)
    cmake = os.path.join(ROOT, OLD_NAMES_CMAKE)
    text = open(cmake, encoding="utf-8").read()
    if "old_names_test" not in text:
        if dry:
            print(f"would add old_names_test to {OLD_NAMES_CMAKE}")
        else:
            with open(cmake, "a", encoding="utf-8") as f:
                f.write(OLD_NAMES_CTEST)


def main(argv):
    dry = "--dry-run" in argv
    table_only = "--table" in argv
    check = "--check" in argv
    unknown = [a for a in argv if a not in ("--dry-run", "--table", "--check")]
    if unknown:
        sys.exit(__doc__)

    files = tracked_files()
    texts = {f: open(os.path.join(ROOT, f), encoding="utf-8", errors="surrogateescape").read() for f in files}
    rows = WORDS + expand_prefixes(texts.values())
    # The families' members in the table of the last run stay in the check once renamed.
    mapping = build_word_map(rows)
    check_table(rows)
    words_re = word_regex(mapping)

    if table_only:
        print_table(rows)
        return 0
    if check:
        found = leftovers(files, words_re)
        prefix_re = re.compile(r"(?<![A-Za-z0-9_])(" + "|".join(re.escape(p) for p, _, _ in PREFIXES) +
                               r")[A-Za-z0-9_]+")
        for f in files:
            if f == OLD_NAMES_TEST:
                continue
            is_c = os.path.splitext(f)[1] in C_SUFFIXES
            for _, piece in (split_c(texts[f]) if is_c else [(False, texts[f])]):
                for m in prefix_re.finditer(piece):
                    found.append((f, 0, m.group(0)))
        for f, line, name in sorted(set(found)):
            print(f"{f}:{line}: {name}")
        if found:
            print(f"{len(set(found))} old names left (scripts/rename-vocabulary.py renames them)")
            return 1
        return 0

    # Moves first, so that the rewrite sees every file at its new place.
    for old, new in MOVES:
        o, n = os.path.join(ROOT, old), os.path.join(ROOT, new)
        if os.path.exists(o) and os.path.exists(n):
            sys.exit(f"rename-vocabulary: both {old} and {new} exist")
        if os.path.exists(o):
            if dry:
                print(f"would move {old} -> {new}")
            else:
                os.makedirs(os.path.dirname(n), exist_ok=True)
                run("git", "mv", old, new)
    if not dry:
        files = tracked_files()
        texts = {f: open(os.path.join(ROOT, f), encoding="utf-8", errors="surrogateescape").read() for f in files}

    paths = path_rules()
    changed = 0
    for f in files:
        is_c = os.path.splitext(f)[1] in C_SUFFIXES
        new, n = rewrite(texts[f], is_c, words_re, mapping, paths)
        if new != texts[f]:
            changed += 1
            if dry:
                print(f"would rewrite {f} ({n} replacements)")
            else:
                with open(os.path.join(ROOT, f), "w", encoding="utf-8", errors="surrogateescape") as out:
                    out.write(new)
    add_old_names_test(dry)
    print(f"\n{changed} files {'to rewrite' if dry else 'rewritten'}.\n", file=sys.stderr)
    print_table(rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
