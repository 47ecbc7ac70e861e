#!/usr/bin/python3
"""Mutation campaign: damages the inputs of small projects and runs the engine on each.

Three base projects are prepared in WORK: the flow channel of examples/channel, with
an `inflow` table over its inflow section and a `bedrough` (F 90 1); a small sediment
channel written by `rivax-channel`, unsteady, with a `timei` of group discharges; and
the river of examples/river, whose bed comes from its `geodata` (letters UVYW). The
two channels get a `result` and a `bedres` from a short run of their own, then
restart from them (letters URW or URS) with few iterations. Each further described
file is damaged in a copy of one of them whose run reads it: the flow channel with
`cyclic` (F 174 1), `vegdata` (F 115 1, F 201 1 2 1), `bedangle` (F 274 1) or
`interpol` (F 48 2, letter M); the sediment channel with `inspace` (A 1, B 1 and ten
coefficients), `koomin` or `koomink` beside its `koordina`; and a channel over the
soil block of F 262 (letter G) with `wlinit`. Every mutation damages one
input of one base project (see TARGETS), runs the engine (a sanitizer build is meant)
under `timeout` in a scratch copy and sorts the run:

  crash       ended by a signal
  sanitizer   an AddressSanitizer / UndefinedBehaviorSanitizer / LeakSanitizer report
  hang        killed by `timeout` while `boogie` had stopped growing
  slow        killed by `timeout` while `boogie` still grew (a damaged iteration count)
  changed     an input other than `result` changed, or `result` changed by a run that
              did not end normally (status 0, 1 or -76)
  accepted    status 0, 1 or -76 after damage that the engine must refuse (a value that is
              not a finite number, a cut or emptied grid or bed file, a file that is
              not a regular file)

The runs make a few flow iterations only, so a steady flow that has not converged
(status -76) took its inputs as a normal end does: it counts as one above.

A value of a data set of `control` (not its letter or number, not the title T) that is
made `nan`, `inf`, a decimal comma (`1,5`) or a hexadecimal number (`0x10`) must be
refused too (-70): half the mutations of `control` make one such value, and a value
mutation that puts `nan` or `inf` there counts as well. (A word is no such value: after
the values it starts a note, and the values left off keep their defaults.)

Besides the general damage (values, lines, bytes, cuts), the table files (every
described file: `geodata`, `inflow`, `bedrough`, `timei`, `cyclic`, `inspace`,
`interpol`, `vegdata`, `koordina`, `koomin`, `koomink`, `bedangle`, `wlinit`) get the
damage that formatted reading takes in part or stops at without a word: a decimal
comma, a hexadecimal number, nan in a record, a 0xFF byte before a record, a comment
line longer than 64 kB before a record, a file cut before the last value of a record
line, and a value too many on one. Each must be refused. Many short comment lines
before a record must be refused too, except in the files where text between the
records is a note (`timei`, `inspace`, `vegdata`, `geodata`, `interpol`).

Runs in one of these classes are kept under WORK/findings/NNNNN with the mutated
file, a note of the mutation and the engine's output; the others are removed.

  tools/mutation_campaign.py --rivax build/test/rivax --channel build/test/rivax-channel \
      --work /tmp/campaign --count 1500 --jobs 3

`--files cyclic,inspace,wlinit` damages only those files. The summary counts
each class per file; the campaign ends with 1 when any run crashed, hung, changed an
input, drew a sanitizer report or took damage it must refuse (accepted).
"""

import argparse
import collections
import concurrent.futures
import hashlib
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time

# The files each base project keeps, and the (project, file) pairs the mutations
# damage in turn.
PROJECT_INPUTS = {
    "channel": ("control", "unstruc", "result", "bedres", "inflow", "bedrough"),
    "sediment": ("control", "unstruc", "koordina", "result", "bedres", "timei"),
    "river": ("control", "unstruc", "geodata"),
}
# The projects made from a prepared one by a data set or two and the file they
# turn on (see VARIANTS), each with the inputs of its parent and that file.
VARIANT_FILES = {"cyclic": "cyclic", "vegdata": "vegdata", "bedangle": "bedangle", "interpol": "interpol",
                 "inspace": "inspace", "koomin": "koomin", "koomink": "koomink"}
VARIANT_PARENTS = {"cyclic": "channel", "vegdata": "channel", "bedangle": "channel", "interpol": "channel",
                   "inspace": "sediment", "koomin": "sediment", "koomink": "sediment"}
for _variant, _file in VARIANT_FILES.items():
    PROJECT_INPUTS[_variant] = PROJECT_INPUTS[VARIANT_PARENTS[_variant]] + (_file,)
PROJECT_INPUTS["groundwater"] = ("control", "unstruc", "koordina", "wlinit")
TARGETS = (("channel", "control"), ("sediment", "control"), ("channel", "unstruc"), ("sediment", "unstruc"),
           ("channel", "result"), ("sediment", "result"), ("channel", "bedres"), ("sediment", "bedres"),
           ("river", "geodata"), ("channel", "inflow"), ("channel", "bedrough"), ("sediment", "timei"),
           ("sediment", "koordina"), ("cyclic", "cyclic"), ("vegdata", "vegdata"),
           ("bedangle", "bedangle"), ("interpol", "interpol"), ("inspace", "inspace"), ("koomin", "koomin"),
           ("koomink", "koomink"), ("groundwater", "wlinit"))
# Table files whose damage the engine must refuse whatever it is: each line is
# a record of the table (or part of one), and a record read in part or not at
# all is lost data.
TABLE_FILES = ("geodata", "inflow", "bedrough", "timei", "cyclic", "inspace", "interpol", "vegdata", "koordina",
               "koomin", "koomink", "bedangle", "wlinit")
# Files where text between the records is a note: there many short comment
# lines are legal, and only a line longer than a reader takes (64 kB) is refused.
NOTE_FILES = ("timei", "inspace", "vegdata", "geodata", "interpol")
LONGEST_LINE = 64 * 1024
# Files whose values must be finite numbers.
FINITE_FILES = ("unstruc", "bedres", "result") + TABLE_FILES
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer",
                   "UndefinedBehaviorSanitizer", "AddressSanitizer:DEADLYSIGNAL")
SPECIAL_VALUES = ("0", "-1", "1", "2", "99999", "-99999", "2147483647", "-2147483648",
                  "4294967296", "nan", "-nan", "inf", "-inf", "1e300", "-1e300", "1e-300",
                  "0.0", "-0", "x", "1e6", "-1e6", "3.5", "")
NOT_FINITE = ("nan", "-nan", "inf", "-inf")
NUMBER = re.compile(rb"-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
# A data set of `control`: its letter and number at the start of a line. T is the title,
# free text whose numbers are no values.
CONTROL_DATA_SET = re.compile(rb"^([A-SU-Z]) +\d+\b")

SEDIMENT_CONTROL = (
    "F 16 0.02\nF 37 2\nF 10 M\nF 11 2.65 0.047\nS 1 0.0005 0.02\nN 0 1 1\nM 1 1 0.001\n"
    "F 33 2 3\n")
FLOW_SETTINGS = "K 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 10 3 3\nK 5 0 0 0 1 0 0\n"


def engine_env():
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "detect_leaks=0:handle_abort=1:allocator_may_return_null=1:exitcode=99"
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:exitcode=98"
    env["OMP_NUM_THREADS"] = "1"
    return env


def run_engine(rivax, cwd, timeout):
    """Exit status as the engine gives it (negative for its errors), or None when
    killed by `timeout`; the signal number for a crash; standard error."""
    with open(os.path.join(cwd, ".stdout"), "wb") as out, open(os.path.join(cwd, ".stderr"), "wb") as err:
        proc = subprocess.run(["timeout", "-k", "5", str(timeout), rivax], cwd=cwd, stdout=out,
                              stderr=err, env=engine_env(), stdin=subprocess.DEVNULL)
    with open(os.path.join(cwd, ".stderr"), "rb") as f:
        stderr = f.read().decode("utf-8", "replace")
    rc = proc.returncode
    if rc < 0:  # timeout raises the signal that ended the engine on itself
        return {"signal": -rc, "status": None, "stderr": stderr}
    if rc == 124:
        return {"timeout": True, "status": None, "stderr": stderr}
    return {"status": rc - 256 if rc > 127 else rc, "stderr": stderr}


def set_data_set(control, key, line):
    """`control` with the data set `key` (e.g. "F 2") replaced by `line`, or appended."""
    lines = control.splitlines()
    out = [l for l in lines if not (l.split()[:2] == key.split())]
    out.insert(1, line)
    return "\n".join(out) + "\n"


def md5_of(path):
    if os.path.islink(path) or not os.path.isfile(path):
        return "not-a-file:" + (os.readlink(path) if os.path.islink(path) else "dir")
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest()


# The ends of a run that took its inputs: 1, 0 (letter X), and -76, a steady flow
# that ran out of its few iterations without converging.
NORMAL_ENDS = (0, 1, -76)


def write_text(path, text):
    with open(path, "w") as f:
        f.write(text)


def prepare_flow(args, base):
    shutil.copytree(os.path.join(args.root, "examples", "channel"), base)
    control = open(os.path.join(base, "control")).read()
    # The example's own cells (10 layers) are not those that reading the bed
    # state regenerates (9): Y regenerates them first, so that the restart fits.
    control = set_data_set(control, "F 2", "F 2 UYWM")
    control = set_data_set(control, "K 1", "K 1 20")
    # The roughness of every column from `bedrough` (40 x 8 columns, i 2..41,
    # j 2..9), the Strickler roughness of the example's W 1, 2 cm.
    control = set_data_set(control, "F 90", "F 90 1")
    write_text(os.path.join(base, "bedrough"),
               "".join("B %d %d 0.02\n" % (i, j) for i in range(2, 42) for j in range(2, 10)))
    # The inflow profile: columns 1..9 across, levels 1..12 up, 0.5 m/s.
    write_text(os.path.join(base, "inflow"),
               "".join("D %d %d 0.5 0.0 0.0 0.003 0.001\n" % (i, j) for i in range(1, 10) for j in range(1, 13)))
    return finish_base(args, base, control, "UYRW", "K 1 2")


def prepare_river(args, base):
    """The river example with a few flow iterations: its bed comes from `geodata`
    (letter V) every run, so it needs no restart files."""
    shutil.copytree(os.path.join(args.root, "examples", "river"), base)
    os.remove(os.path.join(base, "control.sediment"))
    control = open(os.path.join(base, "control")).read()
    write_text(os.path.join(base, "control"), set_data_set(control, "K 1", "K 1 2"))
    r = run_engine(args.rivax, base, 600)
    if r.get("status") not in NORMAL_ENDS:
        sys.exit("base run in %s failed: %s" % (base, r))
    keep_only(base, PROJECT_INPUTS["river"])
    return base


def keep_only(base, names):
    for name in os.listdir(base):
        if name not in names:
            p = os.path.join(base, name)
            shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)


def prepare_sediment(args, base):
    os.makedirs(base)
    subprocess.run([args.channel, base, "along=20", "across=4", "z=6", "length=20", "width=2", "depth=0.5",
                    "bed=10", "version=4", "discharge=0.1", "letters=UWM", "control=F 16 0.02",
                    "control=K 1 20", "control=F 329 1 1 0 0 0 1 1"] +
                   ["control=" + l for l in FLOW_SETTINGS.splitlines()],
                   check=True, stdout=subprocess.DEVNULL)
    control = open(os.path.join(base, "control")).read()
    # The series of the unsteady run of F 33: two discharges, two levels and the
    # inflow concentration of its one size. I lines, as group discharges (D, N,
    # Q) would give the sediment inflow a second source beside its M data set.
    write_text(os.path.join(base, "timei"), "-- time, discharges, levels, concentration\n" + "".join(
        "I %d %.4f %.4f 10.5 10.5 0.001\n" % (t, 0.1 + 0.00002 * t, 0.1 + 0.00002 * t) for t in range(0, 1001, 50)))
    return finish_base(args, base, control, "URS", "K 1 2", SEDIMENT_CONTROL)


def finish_base(args, base, control, letters, iterations, restart_control=""):
    """Runs the base once to write its `result` and bed state, then turns it into
    the restart project that every mutation starts from."""
    keep = PROJECT_INPUTS[os.path.basename(base)[len("base-"):]]
    write_text(os.path.join(base, "control"), control)
    r = run_engine(args.rivax, base, 600)
    if r.get("status") not in NORMAL_ENDS or not os.path.exists(os.path.join(base, "result")):
        sys.exit("base run in %s failed: %s" % (base, r))
    shutil.copy(os.path.join(base, "bedres.t"), os.path.join(base, "bedres"))
    keep_only(base, keep)
    control = set_data_set(control, "F 2", "F 2 " + letters)
    control = set_data_set(control, "K 1", iterations) + restart_control
    write_text(os.path.join(base, "control"), control)
    r = run_engine(args.rivax, base, 600)
    if r.get("status") not in NORMAL_ENDS:
        sys.exit("restart of the base in %s failed: %s" % (base, r))
    keep_only(base, keep)
    return base


def node_lines(base):
    """The node lines `i j x y bed water` of the project's `koordina`, as numbers."""
    nodes = []
    for line in open(os.path.join(base, "koordina")).read().splitlines():
        v = line.split()
        if len(v) >= 6:
            nodes.append((int(v[0]), int(v[1])) + tuple(float(x) for x in v[2:6]))
    return nodes


def variant_file(variant, parent):
    """(data sets to add to `control`, the text of the file they turn on) for each
    project made from a prepared one."""
    if variant == "cyclic":
        # F 174: the cyclic boundary every iteration; one line a level of the
        # example's 12 (G 1), from the bed up.
        return "F 174 1\n", "".join("%d %.3f 0.003 0.001\n" % (k, 0.3 + 0.02 * k) for k in range(1, 13))
    if variant == "vegdata":
        # Two levels of one variable (F 201), P 0.2 from under the bed (10 m) to
        # above the water (11 m) over columns 17..26, every column across.
        return "F 115 1\nF 201 1 2 1\n", "U 1 2 1\n" + "".join(
            "A %d %d 9.0 11.5 0.2 0.2\n" % (i, j) for i in range(17, 27) for j in range(2, 10))
    if variant == "bedangle":
        return "F 274 1\n", "".join("%d %d 30 30 1 0\n" % (i, j) for i in range(2, 42) for j in range(2, 10))
    if variant == "interpol":
        # The profiles at a few points inside the channel, 20 m by 2 m (F 48 2),
        # written by letter M.
        return "F 48 2\nF 2 URWM\n", "M 2.6 0.6\nM 7.3 1.1\nM 12.1 0.9\nM 17.4 1.4\n"
    if variant == "inspace":
        # Mode 1, the inflow concentration of the one size as a polynomial.
        return "", "A 1\nB 1 0.001 0.0002 0 0 0 0 0 0 0 0\n"
    # The fixed bed 0.3 m under the bed at every node; koomink adds a value.
    nodes = node_lines(parent)
    extra = " 1" if variant == "koomink" else ""
    return "", "".join("%d %d %.4f %.4f %.4f%s\n" % (n[0], n[1], n[2], n[3], n[4] - 0.3, extra) for n in nodes)


def prepare_variant(args, variant, parent):
    """A copy of the prepared base `parent` whose run reads one more file."""
    base = os.path.join(args.work, "base-" + variant)
    shutil.copytree(parent, base)
    control, text = variant_file(variant, parent)
    write_text(os.path.join(base, VARIANT_FILES[variant]), text)
    path = os.path.join(base, "control")
    text_of_control = open(path).read()
    for line in control.splitlines():
        text_of_control = set_data_set(text_of_control, " ".join(line.split()[:2]), line)
    write_text(path, text_of_control)
    return verify_base(args, base)


def verify_base(args, base):
    r = run_engine(args.rivax, base, 600)
    if r.get("status") not in NORMAL_ENDS:
        sys.exit("base run in %s failed: %s" % (base, r))
    keep_only(base, PROJECT_INPUTS[os.path.basename(base)[len("base-"):]])
    return base


def prepare_groundwater(args, base):
    """The soil block of F 262 under a channel of 10 x 5 columns, 50 steps of
    letter G from the start levels of `wlinit` (12 soil columns)."""
    os.makedirs(base)
    subprocess.run([args.channel, base, "along=10", "across=5", "z=12", "length=20", "width=2", "depth=1",
                    "version=3", "letters=UYGM", "control=G 1 12 14 11 1",
                    "control=F 262 1 0.0001", "control=F 33 10 1", "control=K 1 50", "control=G 24 1 G 0 0",
                    "control=F 329 1 0 0 0 0 0 1"], check=True, stdout=subprocess.DEVNULL)
    write_text(os.path.join(base, "wlinit"),
               "".join("%d %d 0.5\n" % (i, j) for j in range(9, 11) for i in range(2, 8)))
    return verify_base(args, base)


def unstruc_structure_lines(lines):
    """Indexes of the lines that shape the grid: the header, the block records and
    everything after the points, cells and surfaces (groups, nodes, records)."""
    head = lines[0].split()
    try:
        n = [int(v) for v in head]
    except ValueError:
        return [0]
    if 0 < n[0] <= 10 and len(n) >= 8:
        points, cells, surfaces, blocks = n[7], n[1], n[2], n[3]
        if n[0] == 4:
            points = cells = surfaces = 0
    else:
        points, cells, surfaces, blocks = n[0], n[1], n[2], n[3]
    first = 1 + points + cells + surfaces
    return [0] + list(range(first, len(lines)))


# The letter that starts a record of each table file; None for the files of one
# record a line that starts with its first number.
RECORD_LETTERS = {"geodata": b"E", "inflow": b"D", "bedrough": b"B", "timei": b"CDHIJMNOQ", "inspace": b"ABTC",
                  "interpol": b"M", "vegdata": b"UTAVC", "cyclic": None, "koordina": None, "koomin": None,
                  "koomink": None, "bedangle": None, "wlinit": None}


def control_value_start(line):
    """Byte offset in `line` where the values of a data set of `control` begin, or None
    for a line that is no data set (a title, a comment, free text)."""
    m = CONTROL_DATA_SET.match(line)
    return m.end() if m else None


def is_control_value(name, line, token):
    """True when `token` (a match in `line`) is a value of a data set of `control`."""
    start = control_value_start(line) if name == "control" else None
    return start is not None and token.start() >= start


def record_lines(name, lines):
    """Indexes of the lines that hold a record of table file `name`."""
    letters = RECORD_LETTERS[name]
    if letters is None:
        return [n for n, l in enumerate(lines) if NUMBER.match(l.lstrip())]
    return [n for n, l in enumerate(lines) if l.strip() and l.lstrip()[:1] in [letters[k:k + 1]
                                                                               for k in range(len(letters))]]


class Mutator:
    def __init__(self, rng):
        self.rng = rng

    def mutate_table(self, name, data, control):
        """Damage of a table file that formatted reading takes in part or stops at
        without a word: (new bytes, description, refusal expected)."""
        r = self.rng
        lines = data.split(b"\n")
        records = record_lines(name, lines)
        if not records:
            return None
        # A line with records after it: whatever it loses, the rows after it would be lost too.
        before_last = records[:-1] or records
        op = r.choice(["decimal_comma", "hex", "nan", "byte_ff", "long_comment", "short_comments", "cut_in_line",
                       "value_too_many"])
        if op == "byte_ff":
            n = r.choice(before_last)
            line = lines[n]
            # Between records the scan of `geodata` skips any byte as text by design:
            # there the byte goes into the record, after its letter.
            at = len(line) - len(line.lstrip()) + (1 if name == "geodata" else 0)
            lines[n] = line[:at] + b"\xff" + line[at:]
            return b"\n".join(lines), "0xFF at byte %d of line %d" % (at, n + 1), True
        if op in ("long_comment", "short_comments"):
            n = r.choice(before_last)
            # Lower case only: no letter of it starts a record of any of the files.
            def comment(size):
                return b"-- " + bytes(r.choice(b"abefgkprstuvwxyz ") for _ in range(size))
            if op == "long_comment":
                # One line longer than any reader takes: refused wherever it stands.
                added = [comment(LONGEST_LINE + 6000)]
            else:
                # Many lines, together longer than one: notes where the file has notes.
                added = [comment(r.randrange(20, 200)) for _ in range(r.randrange(200, 800))]
            lines[n:n] = added
            size = sum(len(c) + 1 for c in added)
            return (b"\n".join(lines), "%d comment line(s), %d bytes, before line %d" % (len(added), size, n + 1),
                    op == "long_comment" or name not in NOTE_FILES)
        if op in ("cut_in_line", "value_too_many"):
            n = r.choice(records)
            tokens = list(NUMBER.finditer(lines[n]))
            if not tokens:
                return None
            if op == "value_too_many":
                lines[n] = lines[n].rstrip() + b" 1"
                return b"\n".join(lines), "line %d: a value 1 added" % (n + 1), True
            # The file ends where the line's last value would start: a value is lost.
            cut = b"\n".join(lines[:n]) + (b"\n" if n else b"") + lines[n][:tokens[-1].start()]
            return cut, "cut before the last value of line %d" % (n + 1), True
        n = r.choice(records)
        tokens = list(NUMBER.finditer(lines[n]))
        if not tokens:
            return None
        return self.damage_number(lines, n, r.choice(tokens), op)

    def damage_number(self, lines, n, t, op):
        """Number `t` of line `n` written as a decimal comma, a hexadecimal number or a
        value that is not finite (`op`): (new bytes, description, refusal expected)."""
        old = t.group().decode()
        if op == "decimal_comma":
            new = old.replace(".", ",") if "." in old else old + ",5"
        elif op == "hex":
            try:
                new = ("-" if old.startswith("-") else "") + "0x%X" % abs(int(float(old)))
            except (ValueError, OverflowError):
                new = "0x10"
        else:
            new = self.rng.choice(NOT_FINITE)
        lines[n] = lines[n][:t.start()] + new.encode() + lines[n][t.end():]
        return b"\n".join(lines), "line %d: %s -> %s (%s)" % (n + 1, old, new, op.replace("_", " ")), True

    def mutate_control_value(self, data):
        """A value of a data set of `control` made a form that formatted reading takes in
        part or as another number: (new bytes, description, refusal expected)."""
        r = self.rng
        lines = data.split(b"\n")
        values = [(n, t) for n, l in enumerate(lines) for t in NUMBER.finditer(l) if is_control_value("control", l, t)]
        if not values:
            return None
        n, t = r.choice(values)
        return self.damage_number(lines, n, t, r.choice(["decimal_comma", "hex", "not_finite"]))

    def pick_line(self, name, lines):
        if name == "unstruc" and self.rng.random() < 0.5:
            return self.rng.choice(unstruc_structure_lines(lines))
        return self.rng.randrange(len(lines))

    def mutate(self, name, data, control=""):
        """(new bytes or a marker, description, refusal expected)."""
        r = self.rng
        if name in TABLE_FILES and r.random() < 0.5:
            damage = self.mutate_table(name, data, control)
            if damage:
                return damage
        if name == "control" and r.random() < 0.5:
            damage = self.mutate_control_value(data)
            if damage:
                return damage
        op = r.choices(["value", "value", "value", "scale", "negate", "drop_token", "drop_line",
                        "duplicate_line", "swap_lines", "truncate", "flip_byte", "garbage",
                        "empty", "endless", "directory", "random_bytes"],
                       weights=[10, 10, 10, 6, 5, 5, 6, 4, 3, 5, 5, 3, 1, 1, 1, 1])[0]
        if op == "empty":
            # A `cyclic` without lines gives no start profile, as a missing one.
            return b"", "emptied", name not in ("control", "cyclic")
        if op == "endless":
            return "ENDLESS", "a link to /dev/zero", True
        if op == "directory":
            return "DIRECTORY", "a directory", name != "result"
        if op == "random_bytes":
            return bytes(r.randrange(256) for _ in range(r.randrange(1, 4000))), "random bytes", name != "control"
        if op == "truncate":
            at = r.randrange(max(1, len(data)))
            return data[:at], "cut at byte %d of %d" % (at, len(data)), name in ("unstruc", "bedres")
        if op == "flip_byte":
            at = r.randrange(max(1, len(data)))
            b = r.randrange(256)
            return data[:at] + bytes([b]) + data[at + 1:], "byte %d set to %d" % (at, b), False
        if op == "garbage":
            at = r.randrange(max(1, len(data)))
            junk = bytes(r.choice(b"0123456789.-+eE nanif\n\tx#") for _ in range(r.randrange(1, 30)))
            return data[:at] + junk + data[at:], "inserted %r at byte %d" % (junk, at), False
        lines = data.split(b"\n")
        n = self.pick_line(name, lines)
        if op == "drop_line":
            return b"\n".join(lines[:n] + lines[n + 1:]), "line %d removed" % (n + 1), False
        if op == "duplicate_line":
            return b"\n".join(lines[:n + 1] + lines[n:]), "line %d doubled" % (n + 1), False
        if op == "swap_lines":
            m = self.pick_line(name, lines)
            lines[n], lines[m] = lines[m], lines[n]
            return b"\n".join(lines), "lines %d and %d swapped" % (n + 1, m + 1), False
        tokens = list(NUMBER.finditer(lines[n]))
        if not tokens:
            return b"\n".join(lines[:n] + lines[n + 1:]), "line %d removed (no number)" % (n + 1), False
        t = r.choice(tokens)
        old = t.group().decode()
        expect = False
        if op == "value":
            new = r.choice(SPECIAL_VALUES)
            expect = (new in NOT_FINITE and name in FINITE_FILES) or (
                # A word is no such value: after a data set's values it starts a note
                # ("F 24 0 standard k-epsilon"), and the values left off keep their defaults.
                new in NOT_FINITE and is_control_value(name, lines[n], t))
        elif op == "scale":
            new = "%s%s" % (old, r.choice(["e3", "e6", "e12", "e300", "e-300"])) if "e" not in old else old + "0"
        elif op == "negate":
            new = old[1:] if old.startswith("-") else "-" + old
        else:
            new = ""
        lines[n] = lines[n][:t.start()] + new.encode() + lines[n][t.end():]
        desc = "line %d: %s -> %s" % (n + 1, old, new if new else "(removed)")
        return b"\n".join(lines), desc, expect


def one_run(args, number, project, base, name, mutated, desc, expect):
    scratch = os.path.join(args.work, "runs", "%05d" % number)
    shutil.copytree(base, scratch)
    target = os.path.join(scratch, name)
    os.remove(target)
    if mutated == "ENDLESS":
        os.symlink("/dev/zero", target)
    elif mutated == "DIRECTORY":
        os.mkdir(target)
    else:
        with open(target, "wb") as f:
            f.write(mutated)
    names = sorted(os.listdir(scratch))
    before = {n: md5_of(os.path.join(scratch, n)) for n in names}
    started = time.time()
    r = run_engine(args.rivax, scratch, args.timeout)
    elapsed = time.time() - started
    after = {n: md5_of(os.path.join(scratch, n)) if os.path.lexists(os.path.join(scratch, n)) else "gone"
             for n in names}
    status = r.get("status")
    normal = status in NORMAL_ENDS
    control_text = open(os.path.join(scratch, "control"), "rb").read() if os.path.isfile(
        os.path.join(scratch, "control")) else b""
    writes_grid = re.search(rb"^F 2 \S*H", control_text, re.M) is not None
    changed = [n for n in names if before[n] != after[n]
               and not (n == "result" and normal)
               and not (n == "unstruc" and writes_grid)]
    classes = []
    if "signal" in r:
        classes.append("crash")
    if any(m in r["stderr"] for m in SANITIZER_MARKS):
        classes.append("sanitizer")
    if r.get("timeout"):
        boogie = os.path.join(scratch, "boogie")
        quiet = time.time() - os.path.getmtime(boogie) if os.path.exists(boogie) else args.timeout
        classes.append("hang" if quiet > 5 else "slow")
    if changed:
        classes.append("changed")
    if expect and normal:
        classes.append("accepted")
    record = {"number": number, "project": project, "file": name, "mutation": desc, "status": status,
              "signal": r.get("signal"), "classes": classes, "changed": changed, "seconds": round(elapsed, 1)}
    if classes:
        keep = os.path.join(args.work, "findings", "%05d" % number)
        os.makedirs(keep)
        for n in (name, ".stderr", ".stdout", "boogie"):
            p = os.path.join(scratch, n)
            if os.path.isfile(p) and not os.path.islink(p):
                shutil.copy(p, os.path.join(keep, n.lstrip(".") + ("" if n != name else ".mutated")))
        with open(os.path.join(keep, "note.json"), "w") as f:
            json.dump(record, f, indent=1)
        boogie = os.path.join(keep, "boogie")
        if os.path.exists(boogie) and os.path.getsize(boogie) > 200000:
            os.truncate(boogie, 200000)
    shutil.rmtree(scratch, ignore_errors=True)
    return record


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--rivax", required=True)
    p.add_argument("--channel", required=True, help="the rivax-channel tool")
    p.add_argument("--work", required=True)
    p.add_argument("--count", type=int, default=1200)
    p.add_argument("--jobs", type=int, default=3)
    p.add_argument("--timeout", type=int, default=60)
    p.add_argument("--seed", type=int, default=64)
    p.add_argument("--files", default="",
                   help="damage only these files, comma-separated (e.g. geodata,inflow,bedrough,timei)")
    p.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = p.parse_args()
    args.rivax = os.path.abspath(args.rivax)
    args.channel = os.path.abspath(args.channel)
    args.work = os.path.abspath(args.work)
    files = [f for f in args.files.split(",") if f]
    targets = [t for t in TARGETS if not files or t[1] in files]
    if not targets:
        sys.exit("--files names no file of %s" % ", ".join(sorted(set(t[1] for t in TARGETS))))
    if os.path.exists(args.work):
        sys.exit("%s exists; give a new directory" % args.work)
    os.makedirs(os.path.join(args.work, "findings"))
    os.makedirs(os.path.join(args.work, "runs"))
    started = time.time()
    prepare = {"channel": prepare_flow, "sediment": prepare_sediment, "river": prepare_river,
               "groundwater": prepare_groundwater}
    wanted = set(t[0] for t in targets)
    wanted |= set(VARIANT_PARENTS[p] for p in wanted if p in VARIANT_PARENTS)
    bases = {project: prepare[project](args, os.path.join(args.work, "base-" + project))
             for project in sorted(wanted) if project in prepare}
    for variant in sorted(wanted & set(VARIANT_PARENTS)):
        bases[variant] = prepare_variant(args, variant, bases[VARIANT_PARENTS[variant]])
    prepared = time.time()
    rng = random.Random(args.seed)
    mutator = Mutator(rng)
    jobs = []
    for number in range(args.count):
        project, name = targets[number % len(targets)]
        data = open(os.path.join(bases[project], name), "rb").read()
        control = open(os.path.join(bases[project], "control")).read()
        mutated, desc, expect = mutator.mutate(name, data, control)
        jobs.append((number, project, bases[project], name, mutated, desc, expect))
    records = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for rec in pool.map(lambda j: one_run(args, *j), jobs):
            records.append(rec)
            if rec["classes"]:
                print("%05d %-8s %-8s %-40.40s status %s %s" % (rec["number"], rec["project"], rec["file"],
                                                               rec["mutation"], rec["status"],
                                                               ",".join(rec["classes"])), flush=True)
    with open(os.path.join(args.work, "records.json"), "w") as f:
        json.dump(records, f, indent=0)
    finished = time.time()
    classes = ("crash", "sanitizer", "hang", "slow", "changed", "accepted")
    counts = collections.Counter(c for rec in records for c in rec["classes"])
    statuses = collections.Counter(rec["status"] for rec in records)
    print("mutations: %d in %.0f s (bases prepared in %.0f s)" % (len(records), finished - prepared,
                                                                   prepared - started))
    for c in classes:
        print("%-10s %d" % (c, counts[c]))
    print("statuses: " + ", ".join("%s: %d" % (s, n) for s, n in sorted(statuses.items(), key=lambda x: str(x[0]))))
    # Per file: the runs, those whose damage must be refused, and each class found.
    print("%-18s %5s %7s " % ("file", "runs", "refuse") + " ".join("%9s" % c for c in classes))
    for project, name in sorted(set((rec["project"], rec["file"]) for rec in records)):
        recs = [rec for rec in records if (rec["project"], rec["file"]) == (project, name)]
        found = collections.Counter(c for rec in recs for c in rec["classes"])
        expected = sum(1 for job in jobs if (job[1], job[3]) == (project, name) and job[6])
        print("%-18s %5d %7d " % (project + "/" + name, len(recs), expected) +
              " ".join("%9d" % found[c] for c in classes))
    failed = any(counts[c] for c in ("crash", "sanitizer", "hang", "changed", "accepted"))
    print("RESULT: %s" % ("findings in " + os.path.join(args.work, "findings") if failed else "no findings"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
