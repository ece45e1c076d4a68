#!/usr/bin/env python3
"""The layers of the tree point down only.

Lowest first: platform <- outside stand-ins <- core <- media <- store <- the
deliverables (transport, settings, integration, forms) <- hosts and tools.

  check_layers.py includes SOURCE_DIR
      Every #include of the sources: a file may include a header of its own
      layer or of one below it; a stand-in's folder is private to it except
      for its include/ contract.
  check_layers.py symbols LAYER=ARCHIVE ... [--below SHARED_LIBRARY ...]
      The static libraries: no archive may leave undefined a symbol that only
      an archive of a higher layer defines. The shared libraries given with
      --below (the platform) satisfy symbols from underneath every layer.
  check_layers.py setting-ids SOURCE_DIR
      Setting ids live in one table, core/settings/SettingIds.h: nowhere else
      in the layers may the id given to a settings accessor (or to a file's
      own reader of a setting by id) be a number, or a constant the file
      defines as one.

Each finding is one line naming both ends; the exit status is 1 when there
is any.
"""

import os
import re
import subprocess
import sys

RANKS = {
    "platform": 0,
    "outside": 1,
    "core": 2,
    "media": 3,
    "store": 4,
    "transport": 5,
    "settings": 5,
    "integration": 5,
    "forms": 5,
    "hosts": 6,
    "tools": 6,
}

# Programs, not the system: they may also read the folders a stand-in
# publishes for them.
PROGRAM_LAYERS = {"hosts", "tools"}
# The protocol library's WSP codec and package format: a static library of
# standard C++ that the command-line device and the local centre read PDUs
# and packages with.
PUBLISHED_TO_PROGRAMS = ("outside/tarvik/wsp/",)

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative):
    top = relative.split("/", 1)[0]
    return top if top in RANKS else None


def component_of(relative):
    """The unit a private header belongs to: outside/<name>, else the layer."""
    parts = relative.split("/")
    return "/".join(parts[:2]) if parts[0] == "outside" else parts[0]


def is_contract(relative):
    parts = relative.split("/")
    return parts[0] == "outside" and len(parts) > 2 and parts[2] == "include"


def include_roots(source):
    """Folders the build adds to include paths, besides each file's own."""
    roots = [source, os.path.join(source, "platform", "include"), os.path.join(source, "platform", "src"),
             os.path.join(source, "transport", "include")]
    outside = os.path.join(source, "outside")
    for name in sorted(os.listdir(outside)):
        for sub in ("include", "wsp", "net"):
            folder = os.path.join(outside, name, sub)
            if os.path.isdir(folder):
                roots.append(folder)
    return roots


def resolve(name, including_dir, roots):
    for root in [including_dir] + roots:
        candidate = os.path.normpath(os.path.join(root, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def include_finding(source_rel, line_no, name, target_rel):
    """Why this include breaks the layers, or None."""
    source_layer, target_layer = layer_of(source_rel), layer_of(target_rel)
    if target_layer is None:
        return None
    where = f"{source_rel}:{line_no}: #include \"{name}\""
    if RANKS[target_layer] > RANKS[source_layer]:
        return f"{where}: {source_layer} includes {target_rel} of {target_layer}, a layer above it"
    if target_layer == "outside" and not is_contract(target_rel) and \
            component_of(target_rel) != component_of(source_rel):
        if source_layer in PROGRAM_LAYERS and target_rel.startswith(PUBLISHED_TO_PROGRAMS):
            return None
        return f"{where}: {target_rel} is private to {component_of(target_rel)}; include its include/ contract"
    return None


def source_files(source):
    """(folder, path, path relative to source) of every source file of the layers, in order."""
    for top in sorted(RANKS):
        for folder, _, files in sorted(os.walk(os.path.join(source, top))):
            for file in sorted(files):
                if file.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(folder, file)
                    yield folder, path, os.path.relpath(path, source)


def check_includes(source):
    roots = include_roots(source)
    findings = []
    for folder, path, source_rel in source_files(source):
        with open(path, encoding="utf-8", errors="replace") as text:
            for line_no, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(match.group(2), folder, roots)
                if target is None:
                    continue
                finding = include_finding(source_rel, line_no, match.group(2), os.path.relpath(target, source))
                if finding:
                    findings.append(finding)
    return findings


def archive_symbols(path, dynamic=False):
    """{symbol: object} of the defined and of the undefined global symbols."""
    command = ["nm", "-g", "-P", "-A"] + (["-D"] if dynamic else []) + [path]
    listing = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    defined, undefined = {}, {}
    for line in listing.splitlines():
        where, _, rest = line.partition(": ")
        fields = rest.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        obj = where[where.find("[") + 1:-1] if where.endswith("]") else os.path.basename(where)
        (undefined if kind in ("U", "w") else defined).setdefault(name, obj)
    return defined, undefined


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True,
                         text=True).stdout.splitlines()
    return dict(zip(names, out))


def check_symbols(archives, below):
    under = set()
    for path in below:
        under.update(archive_symbols(path, dynamic=True)[0])
    tables = [(layer, path) + archive_symbols(path) for layer, path in archives]
    raw = []
    for low_layer, low_path, low_defined, low_undefined in tables:
        # What the archive, the archives of its layer and below, or the
        # shared libraries underneath define is not an upward call.
        satisfied = set(under)
        for layer, _, defined, _ in tables:
            if RANKS[layer] <= RANKS[low_layer]:
                satisfied.update(defined)
        for high_layer, high_path, high_defined, _ in tables:
            if RANKS[high_layer] <= RANKS[low_layer]:
                continue
            for name in sorted((set(low_undefined) - satisfied) & set(high_defined)):
                raw.append((name, low_layer, low_path, low_undefined[name], high_layer, high_path,
                            high_defined[name]))
    names = demangle([r[0] for r in raw])
    return [f"{os.path.basename(lp)}({lo}) of {ll} needs {names[n]} [{n}], defined by "
            f"{os.path.basename(hp)}({ho}) of {hl}, a layer above it"
            for n, ll, lp, lo, hl, hp, ho in raw]


SETTING_IDS_TABLE = "core/settings/SettingIds.h"
# The settings accessors and the place of their id among the arguments.
SETTING_ACCESSORS = {
    "Config_GetDword": 0, "Config_SetDword": 0, "Config_PeekDword": 0,
    "Config_GetString": 0, "Config_SetString": 0, "Config_PeekString": 0, "Config_StringCapacity": 0,
    "Config_GetFolder": 0, "Config_PeekFolder": 0,
    "Config_GetNumberedDwords": 2, "Config_TestSettingBits": 0,
    "Config_GetCurrentFolder": 0, "Config_SetCurrentFolder": 0, "Config_GetUiCustomization": 0,
    "Msg_ReadSendOptionDefault": 0,
}
# Setting_FindDword and its kin; and a file's own reader of a setting by id
# (Setting(id), StringSetting(id)), which takes the id first as they do.
SETTING_READER = re.compile(r"^(Setting_Find\w+|\w*Setting)$")
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
INTEGER = r"[-+]?\s*(?:0[xX][0-9a-fA-F]+|\d+)[uUlL]*"
# An integer, bare or in a functional cast: 58, 0x3A, DWORD(58), (int)58.
INTEGER_VALUE = re.compile(r"^\s*(?:\(\s*\w+\s*\)\s*|\w+\s*\(\s*)?(" + INTEGER + r")\s*\)?\s*$")
CONSTANT = re.compile(r"\b(?:constexpr|const)\b(?:\s+(?:static|inline|unsigned|signed|long|short))*\s+[\w:]+\s+"
                      r"([A-Za-z_]\w*)\s*(?:=\s*([^;{}]+)|\{([^;{}]*)\})\s*;")
DEFINE = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)\s+(.+?)\s*$", re.M)
ENUM = re.compile(r"\benum\b[^{;]*\{([^}]*)\}")
ENUMERATOR = re.compile(r"([A-Za-z_]\w*)\s*=\s*([^,]+)")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
TEXT = re.compile(r"""(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'""")


def without_comments_and_text(code):
    """The code with comments and literals blanked, lines kept in place."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    return COMMENT.sub(blank, TEXT.sub(lambda m: '""', code))


def integer_constants(code):
    """{name: value} of the integer constants the code defines."""
    found = {}
    for match in CONSTANT.finditer(code):
        value = match.group(2) if match.group(2) is not None else match.group(3)
        if INTEGER_VALUE.match(value):
            found[match.group(1)] = value.strip()
    for match in DEFINE.finditer(code):
        if INTEGER_VALUE.match(match.group(2)):
            found[match.group(1)] = match.group(2).strip()
    for body in ENUM.finditer(code):
        for match in ENUMERATOR.finditer(body.group(1)):
            if INTEGER_VALUE.match(match.group(2)):
                found[match.group(1)] = match.group(2).strip()
    return found


def call_arguments(code, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren."""
    depth, start, arguments = 0, open_paren + 1, []
    for i in range(open_paren, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                arguments.append(code[start:i].strip())
                return arguments
        elif c == "," and depth == 1:
            arguments.append(code[start:i].strip())
            start = i + 1
    return arguments


def setting_id_findings(relative, code):
    """Each id given to a settings accessor that is a number or a constant the file defines as one."""
    code = without_comments_and_text(code)
    constants = integer_constants(code)
    findings = []
    for match in CALL.finditer(code):
        name = match.group(1)
        position = SETTING_ACCESSORS.get(name, 0 if SETTING_READER.match(name) else None)
        if position is None:
            continue
        arguments = call_arguments(code, match.end() - 1)
        if len(arguments) <= position:
            continue
        argument = arguments[position]
        line_no = code.count("\n", 0, match.start()) + 1
        if INTEGER_VALUE.match(argument):
            findings.append(f"{relative}:{line_no}: {name}({argument}): a setting id by number; "
                            f"name it in {SETTING_IDS_TABLE}")
        elif argument in constants:
            findings.append(f"{relative}:{line_no}: {name}({argument}): {argument} = {constants[argument]} is a "
                            f"local setting id; use its name in {SETTING_IDS_TABLE}")
    return findings


def check_setting_ids(source):
    findings = []
    for _, path, relative in source_files(source):
        if relative == SETTING_IDS_TABLE:
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            findings.extend(setting_id_findings(relative, text.read()))
    return findings


def main(argv):
    if len(argv) >= 2 and argv[0] == "includes":
        findings = check_includes(os.path.abspath(argv[1]))
    elif len(argv) >= 2 and argv[0] == "symbols":
        archives, below, rest = [], [], argv[1:]
        while rest:
            item = rest.pop(0)
            if item == "--below" and rest:
                below.append(rest.pop(0))
                continue
            layer, _, path = item.partition("=")
            if layer not in RANKS or not path:
                print(f"not LAYER=ARCHIVE: {item}", file=sys.stderr)
                return 2
            archives.append((layer, path))
        findings = check_symbols(archives, below)
    elif len(argv) >= 2 and argv[0] == "setting-ids":
        findings = check_setting_ids(os.path.abspath(argv[1]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
