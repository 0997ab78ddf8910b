#!/usr/bin/python3
"""Packs the built front end and the icons into one C++ source.

Text files are Brotli-compressed (quality 11) with Debian's `brotli` tool; files that are already
compressed (fonts, images) are stored as they are, since Brotli gains nothing on them. The table is
sorted by path so the program can find an entry with a binary search.

usage: embed_assets.py OUT.cpp UI_DIST_DIR ICON_DIR
"""
import os
import subprocess
import sys

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".webp": "image/webp",
    ".ico": "image/x-icon",
    ".woff2": "font/woff2",
    ".woff": "font/woff",
    ".ttf": "font/ttf",
    ".txt": "text/plain; charset=utf-8",
    ".map": "application/json",
}
STORED_AS_IS = {".woff2", ".woff", ".png", ".jpg", ".webp"}


def brotli(data: bytes) -> bytes:
    return subprocess.run(["brotli", "-c", "-q", "11", "-"], input=data, check=True,
                          stdout=subprocess.PIPE).stdout


def collect(root: str, prefix: str):
    for folder, _, files in os.walk(root):
        for name in files:
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            yield prefix + rel, full


def c_bytes(data: bytes) -> str:
    lines = []
    for i in range(0, len(data), 24):
        lines.append(",".join(str(b) for b in data[i:i + 24]))
    return ",\n".join(lines) if lines else "0"


def main() -> int:
    out, ui_dir, icon_dir = sys.argv[1:4]
    entries = []
    if os.path.isdir(ui_dir):
        entries += list(collect(ui_dir, "/"))
    entries += list(collect(icon_dir, "/_icons/"))
    entries = sorted(entries)

    parts = ['#include "assets.hpp"\n\nnamespace nimbara {\nnamespace {\n']
    rows = []
    report = []
    for i, (path, full) in enumerate(entries):
        ext = os.path.splitext(path)[1].lower()
        ctype = CONTENT_TYPES.get(ext, "application/octet-stream")
        plain = open(full, "rb").read()
        compressed = ext not in STORED_AS_IS
        data = brotli(plain) if compressed else plain
        parts.append(f"const unsigned char k{i}[] = {{\n{c_bytes(data)}\n}};\n")
        rows.append(f'    {{"{path}", "{ctype}", k{i}, {len(data)}, {len(plain)}, {str(compressed).lower()}}},')
        report.append((path, len(plain), len(data)))
    parts.append("}  // namespace\n\n")
    parts.append(f"const EmbeddedFile kEmbeddedFiles[] = {{\n" + "\n".join(rows) + "\n};\n")
    parts.append(f"const std::size_t kEmbeddedFileCount = {len(rows)};\n\n}}  // namespace nimbara\n")
    tmp = out + ".tmp"
    with open(tmp, "w") as f:
        f.write("".join(parts))
    os.replace(tmp, out)

    total_plain = sum(r[1] for r in report)
    total_packed = sum(r[2] for r in report)
    for path, plain, packed in report:
        if not path.startswith("/_icons/"):
            print(f"embed {path}: {plain} bytes, {packed} stored")
    print(f"embed total: {len(report)} files, {total_plain} bytes, {total_packed} stored")
    return 0


if __name__ == "__main__":
    sys.exit(main())
