#!/usr/bin/env python3
"""Checks the include order of the code against layers.txt.

Every folder of src/ and tools/ is listed in layers.txt, from the bottom up. A file may include
headers of its own folder and of the folders listed before its own, never of a folder after it, so
the folders can form no cycle. A folder built once for the four programs must not reach the build
switches (core/build.h), directly or through another header, and takes from a folder built per
program only headers without a source of their own (its library cannot link one of those). No file
anywhere includes a .cpp.

Prints each fault as FILE:LINE: what is wrong, and exits 1 when there is one; 0 otherwise.
Usage: scripts/check-layers.py [REPOSITORY]   (default: the repository holding this script)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE_ROOTS = ("src", "tools")
SWITCHES_HEADER = "src/core/build.h"


def read_layers(root):
    """The folders of layers.txt in order, with their kind (once, variant, tool)."""
    layers = []
    path = os.path.join(root, "layers.txt")
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if len(words) < 2 or words[1] not in ("once", "variant", "tool"):
                sys.exit(f"layers.txt:{number}: expected FOLDER once|variant|tool DESCRIPTION")
            layers.append((words[0], words[1]))
    return layers


def source_files(root, top):
    for folder, _, names in os.walk(os.path.join(root, top)):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes_of(root, path):
    """(line number, quoted include) of a file."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def resolve(root, path, name):
    """The repository path of a quoted include, or None when it names no file of the code."""
    own = os.path.normpath(os.path.join(os.path.dirname(path), name)).replace(os.sep, "/")
    if "/" not in name and os.path.isfile(os.path.join(root, own)):
        return own
    for top in INCLUDE_ROOTS:
        candidate = f"{top}/{name}"
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def folder_of(path):
    return "/".join(path.split("/")[:2])


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    layers = read_layers(root)
    rank = {folder: i for i, (folder, _) in enumerate(layers)}
    kind = dict(layers)
    faults = []

    code = [p for top in INCLUDE_ROOTS for p in source_files(root, top)]
    graph = {}
    for path in code:
        folder = folder_of(path)
        if folder not in rank:
            faults.append(f"{path}:1: folder {folder} is not listed in layers.txt")
            continue
        graph[path] = []
        for number, name in includes_of(root, path):
            if name.startswith("../") or "/../" in name:
                faults.append(f"{path}:{number}: includes \"{name}\" by a relative path; name it from src/ or tools/")
                continue
            target = resolve(root, path, name)
            if target is None:
                continue  # a generated or system header: not part of the order
            graph[path].append((number, target))
            target_folder = folder_of(target)
            if target_folder in rank and rank[target_folder] > rank[folder]:
                faults.append(f"{path}:{number}: includes \"{name}\" of {target_folder}, "
                              f"which lies above {folder} in layers.txt")
            elif (kind[folder] == "once" and kind.get(target_folder) != "once" and
                  os.path.isfile(os.path.join(root, os.path.splitext(target)[0] + ".cpp"))):
                faults.append(f"{path}:{number}: {folder} is built once but includes \"{name}\", "
                              f"whose source is built per program in {target_folder}")

    # Folders built once must not depend on the build switches, through any chain of headers.
    def chain_to_switches(start):
        seen, stack = {start}, [(start, [start])]
        while stack:
            path, chain = stack.pop()
            for _, target in graph.get(path, []):
                if target == SWITCHES_HEADER:
                    return chain + [target]
                if target not in seen:
                    seen.add(target)
                    stack.append((target, chain + [target]))
        return None

    for path in code:
        if kind.get(folder_of(path)) != "once" or path not in graph:
            continue
        chain = chain_to_switches(path)
        if chain:
            faults.append(f"{path}:1: {folder_of(path)} is built once but reaches the build switches: "
                          + " -> ".join(chain))

    for top in INCLUDE_ROOTS + ("tests", "bench", "fuzz"):
        for path in source_files(root, top):
            for number, name in includes_of(root, path):
                if name.endswith((".cpp", ".cc")):
                    faults.append(f"{path}:{number}: includes the source file \"{name}\"; link its library instead")

    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s) against layers.txt", file=sys.stderr)
        return 1
    print(f"check-layers: {len(code)} files in {len(layers)} folders follow layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
