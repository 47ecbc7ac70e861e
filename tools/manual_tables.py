#!/usr/bin/python3
"""Puts the tables of the input files' values into docs/files.md as the engine's
descriptions give them.

The test ManualTables.EachInputFilesValuesAreTheDescriptions prints the table of
every file whose table the manual lacks or holds otherwise; this reads that output
and writes each table into docs/files.md (control's into docs/control.md, at the
end of its section on the form): in place of the file's old table, or at
the end of the section that names the file in its heading (the node and column
files: that table's section).

  build/test/tests/rivax_tests --gtest_filter='ManualTables.*' | tools/manual_tables.py
"""
import re
import sys

MANUAL = "docs/files.md"
# Files with a page of their own; their table ends the section named here.
PAGES = {"control": ("docs/control.md", "## Form")}
MARK = re.compile(r"^<!-- values of '([^']+)' -->$")


def tables(text):
    """The tables printed by the test: {file: table text}."""
    found = {}
    lines = text.splitlines()
    for n, line in enumerate(lines):
        m = MARK.match(line)
        if not m:
            continue
        block = [line]
        for rest in lines[n + 1:]:
            if not rest.startswith("|"):
                break
            block.append(rest)
        found[m.group(1)] = "\n".join(block) + "\n"
    return found


def section_end(lines, name):
    """The index before which the table of `name` goes: the end of the section
    whose heading names it, else of the node and column files' section."""
    heading = None
    for n, line in enumerate(lines):
        if line.startswith("### ") and "`%s`" % name in line:
            heading = n
            break
    if heading is None:
        heading = next(n for n, l in enumerate(lines) if l.startswith("### Node and column files"))
    for n in range(heading + 1, len(lines)):
        if lines[n].startswith("#"):
            return n
    return len(lines)


def heading_end(lines, heading):
    """The index of the first heading after `heading`."""
    at = next(n for n, l in enumerate(lines) if l.rstrip("\n") == heading)
    for n in range(at + 1, len(lines)):
        if lines[n].startswith("#"):
            return n
    return len(lines)


def main():
    new = tables(sys.stdin.read())
    if not new:
        sys.exit("no table in the input: the manual holds every table already")
    for page in sorted({PAGES.get(name, (MANUAL, None))[0] for name in new}):
        write(page, {name: t for name, t in new.items() if PAGES.get(name, (MANUAL, None))[0] == page})


def write(page, new):
    lines = open(page).read().splitlines(keepends=True)
    for name, table in sorted(new.items()):
        start = next((n for n, l in enumerate(lines) if l.rstrip("\n") == "<!-- values of '%s' -->" % name), None)
        if start is not None:
            end = start + 1
            while end < len(lines) and lines[end].startswith("|"):
                end += 1
            lines[start:end] = [table]
            continue
        at = heading_end(lines, PAGES[name][1]) if name in PAGES else section_end(lines, name)
        lines[at:at] = ["Values of `%s` as the engine reads them (a value outside its range is refused, naming the "
                        "file, the line and the value):\n\n" % name, table, "\n"]
    open(page, "w").write("".join(lines))
    print("wrote %d tables into %s" % (len(new), page))


main()
