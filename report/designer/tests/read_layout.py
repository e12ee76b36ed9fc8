#!/usr/bin/env python3
"""Reads a layout saved in text form without the program's own parser: finds the
"object <name>: <class>" ... "end" block of one component and prints its class and its own
simple properties (numbers, identifiers and quoted texts), one "key=value" a line.

    read_layout.py <file> <component name>

Exit status 1 when the file holds no such component, 2 when the file is no text layout."""
import re
import sys

HEADER = re.compile(r"^(object|inherited|inline)\s+(\w+)\s*:\s*(\w+)")
PROPERTY = re.compile(r"^([\w.]+)\s*=\s*(.*)$")


def text_value(value):
    """A quoted text: 'it''s' pieces and #nnn characters, joined with + ."""
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "'":
            j = i + 1
            while j < len(value):
                if value[j] == "'" and value[j + 1:j + 2] == "'":
                    out.append("'")
                    j += 2
                elif value[j] == "'":
                    break
                else:
                    out.append(value[j])
                    j += 1
            i = j + 1
        elif c == "#":
            m = re.match(r"#(\d+)", value[i:])
            out.append(chr(int(m.group(1))))
            i += len(m.group(0))
        else:
            i += 1
    return "".join(out)


def main():
    path, wanted = sys.argv[1], sys.argv[2]
    with open(path, encoding="cp1252") as f:
        lines = [line.strip() for line in f]
    if not lines or not HEADER.match(lines[0]):
        return 2
    depth, found_depth, pending = 0, None, None
    skip_until = None
    for line in lines:
        if skip_until:
            if line.endswith(skip_until):
                skip_until = None
            continue
        if pending is not None:
            pending[1] += line.rstrip("+").strip()
            if not line.endswith("+"):
                print(f"{pending[0]}={text_value(pending[1])}")
                pending = None
            continue
        header = HEADER.match(line)
        if header:
            depth += 1
            if header.group(2) == wanted and found_depth is None:
                found_depth = depth
                print(f"Class={header.group(3)}")
            continue
        if line == "end":
            if found_depth == depth:
                return 0
            depth -= 1
            continue
        prop = PROPERTY.match(line)
        if not prop:
            continue
        key, value = prop.groups()
        if value.startswith("(") and not value.endswith(")"):
            skip_until = ")"
            continue
        if value.startswith("{") and not value.endswith("}"):
            skip_until = "}"
            continue
        if found_depth != depth:
            continue
        if value.startswith("'") or value.startswith("#"):
            if value.endswith("+"):
                pending = [key, value.rstrip("+").strip()]
            else:
                print(f"{key}={text_value(value)}")
        else:
            print(f"{key}={value}")
    return 1 if found_depth is None else 0


if __name__ == "__main__":
    sys.exit(main())
