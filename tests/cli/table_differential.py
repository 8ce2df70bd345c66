"""Data tables through lomarek-convert against an independent reader.

Generates tables from a fixed seed (delimiters, quoted cells with delimiters,
quotes and line breaks, comments, blank lines, every line end, byte-order
marks, numbers of every shape, missing tokens, text, decimal commas) and
compares the converter's output, byte for byte, and its exit status and
summary counts with what Python's csv module reads, each number converted by
lomarek-convert's value-list mode. Usage: table_differential.py CONVERTER
[TABLES [SEED]]; ctest runs a few hundred, a longer run takes more.
"""

import csv
import os
import random
import re
import subprocess
import sys
import tempfile

MODEL = "// depth age\n0 0\n1 10\n2 40\n2.5 50\n5 90\n9 400\n"
MISSING = {"", "NA", "NaN", "nan", "N/A"}
SPACES = " \t\n\v\f\r"


def is_number(text, mark):
    other = "," if mark == "." else "."
    if other in text:
        return False
    return re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?", text.replace(mark, ".")) is not None


def mark_shown(text):
    if "." in text and is_number(text, "."):
        return "."
    if "," in text and is_number(text, ","):
        return ","
    return ""


# Generation


def number(rng, mark):
    whole = str(rng.choice([0, 1, 2, 3, 5, 8, 9, 12, 100]))
    shape = rng.randrange(8)
    if shape == 0:
        text = whole
    elif shape == 1:
        text = whole + mark + str(rng.randrange(100))
    elif shape == 2:
        text = mark + str(rng.randrange(1, 100))
    elif shape == 3:
        text = whole + mark
    elif shape == 4:
        text = whole + "e" + rng.choice(["", "+", "-"]) + str(rng.randrange(3))
    elif shape == 5:
        text = rng.choice(["+", "-"]) + whole + mark + "5"
    elif shape == 6:
        text = str(rng.uniform(-1, 10))[:6].replace(".", mark)
    else:
        text = "0" * rng.randrange(3) + whole
    return text


def cell(rng, delimiter, mark):
    kind = rng.randrange(10)
    if kind < 5:
        text = number(rng, mark)
    elif kind == 5:
        text = rng.choice(sorted(MISSING))
    elif kind == 6:
        text = rng.choice(["abc", "12.5cm", "1e", "x-1", "--", "1.2.3", "inf", "0x10"])
    else:
        text = rng.choice(["a", "tephra", "T1", "7", "1.5"])
    if rng.random() < 0.2 and delimiter != " ":
        text = " " * rng.randrange(1, 3) + text + " " * rng.randrange(2)
    if rng.random() < 0.05:
        # Text after a closing quote belongs to the cell; a quote inside a cell is text.
        return rng.choice(['"5"x', '"1.5"0', '5"', 'a"b', '"2" ', '""', '"""1"""']) if delimiter != " " else '5"'
    if rng.random() < 0.25:
        inner = text
        if delimiter != " " and rng.random() < 0.5:
            inner += rng.choice(['""x', ", b", ";c", "\nline", "\r\nline", "\rline"]) if kind >= 6 else ""
        if delimiter == " ":
            inner = inner.replace(" ", "").replace("\t", "")
        return '"' + inner.replace('"', '""') + '"'
    return text


def table(rng):
    delimiter = rng.choice([",", ";", "\t", " "])
    comma = delimiter == ";" and rng.random() < 0.6
    mark = "," if comma else "."
    columns = rng.randrange(1, 5)
    header = rng.random() < 0.7
    names = ["c%d" % (k + 1) for k in range(columns)]
    lines = []
    if header:
        lines.append(delimiter.join(names))
    for _ in range(rng.randrange(0, 12)):
        roll = rng.random()
        if roll < 0.08:
            lines.append("#" + rng.choice(["", " note", ' "quoted', "1,5", "a;b"]))
        elif roll < 0.13:
            lines.append(rng.choice(["", " ", "\t "]))
        else:
            count = columns if rng.random() < 0.85 else rng.randrange(1, columns + 2)
            lines.append(delimiter.join(cell(rng, delimiter, mark) for _ in range(count)))
    text = ""
    for k, line in enumerate(lines):
        text += line
        if k + 1 < len(lines) or rng.random() < 0.8:
            text += rng.choice(["\n", "\n", "\r\n", "\r"])
    if rng.random() < 0.1:
        text = "\ufeff" + text
    if header and rng.random() < 0.6:
        wanted = rng.choice(names)
    else:
        wanted = str(rng.randrange(1, columns + 1))
    options = []
    if rng.random() < 0.2:
        options += ["--delimiter", {",": "comma", ";": "semicolon", "\t": "tab", " ": "space"}[delimiter]]
    return text, delimiter, wanted, options


# The independent reading


def detect(lines):
    """The delimiter that the first record, which begins the lines, shows
    outside quoted cells: a tab, else a semicolon, else a comma, else spaces.
    Until it is known, a quote after any of them opens a quoted cell."""
    outside = ""
    quoted = False
    start = True
    for line in lines:
        k = 0
        while k < len(line):
            c = line[k]
            if quoted:
                if c == '"' and line[k + 1:k + 2] == '"':
                    k += 1
                elif c == '"':
                    quoted = False
            elif c == '"' and start:
                quoted = True
            elif c not in "\r\n":
                outside += c
            start = c in ",;\t "
            k += 1
        if not quoted:
            break
    return next((d for d in "\t;," if d in outside), " ")


def physical_lines(text):
    return re.findall(r"[^\r\n]*(?:\r\n|\r|\n|$)", text)[:-1] or ([text] if text else [])


def records(text):
    """(kind, line, feed) per record, kind 'comment', 'blank' or 'data'; feed
    yields the lines of a data record as a csv reader takes them."""
    lines = physical_lines(text)
    position = 0
    while position < len(lines):
        content = lines[position].rstrip("\r\n")
        if content.startswith("#") or content.strip(" \t") == "":
            yield ("comment" if content.startswith("#") else "blank"), lines[position], None
            position += 1
            continue

        def feed():
            nonlocal position
            while position < len(lines):
                position += 1
                yield lines[position - 1]

        yield "data", None, feed


def strip_spaces(line):
    content = line.rstrip("\r\n")
    return content.strip(" ") + line[len(content):]


def first_data_lines(text):
    """The lines from the first data record on."""
    for kind, _, feed in records(text):
        if kind == "data":
            return list(feed())
    return None


def reference(text, delimiter, wanted, given):
    """The output as pieces (numbers to convert apart) and the counts, or None
    for a table whose columns do not fit."""
    mark_byte_order = text.startswith("\ufeff")
    text = text[1:] if mark_byte_order else text
    first_lines = first_data_lines(text)
    if given is None and first_lines is not None:
        delimiter = detect(first_lines)
    pieces = []
    counts = {"converted": 0, "missing": 0, "outside": 0, "unreadable": 0, "comments": 0}
    items = []
    for kind, line, feed in records(text):
        if kind != "data":
            items.append((kind, line, None))
            continue
        raw = []

        def lines_of(feed=feed, raw=raw):
            for part in feed():
                raw.append(part)
                yield part

        if delimiter == " ":
            # Spaces at either end of the record separate nothing.
            stripped = (strip_spaces(part) for part in lines_of())
            cells = next(csv.reader(stripped, delimiter=" ", skipinitialspace=True, strict=False), [])
        else:
            cells = next(csv.reader(lines_of(), delimiter=delimiter, strict=False), [])
        items.append(("data", "".join(raw), [c.strip(SPACES) for c in cells]))
    data = [item for item in items if item[0] == "data"]
    if not data:
        return None
    first = data[0][2]
    comma_possible = delimiter == ";"
    if wanted.isdigit():
        index = int(wanted) - 1
        if index >= len(first):
            return None
        chosen = first[index]
        header = not (chosen in MISSING or is_number(chosen, ".") or (comma_possible and is_number(chosen, ",")))
        # A header's cell named as the number goes first.
        if header and first.count(wanted) > 1:
            return None
        if header and first.count(wanted) == 1:
            index = first.index(wanted)
    else:
        if first.count(wanted) != 1:
            return None
        index = first.index(wanted)
        header = True
    rows = data[1:] if header else data
    mark = "."
    if delimiter == ";":
        for _, _, cells in rows:
            shown = mark_shown(cells[index]) if index < len(cells) else ""
            for other in cells:
                shown = shown or mark_shown(other)
            if shown:
                mark = shown
                break
    header_seen = False
    for kind, line, cells in items:
        if kind != "data":
            if kind == "comment":
                counts["comments"] += 1
            pieces.append(("text", line))
            continue
        end = re.search(r"(\r\n|\r|\n)?$", line).group(0)
        body = line[: len(line) - len(end)]
        if header and not header_seen:
            header_seen = True
            pieces.append(("text", body + delimiter + "age" + end))
            continue
        value = cells[index] if index < len(cells) else ""
        if value in MISSING:
            counts["missing"] += 1
            pieces.append(("text", body + delimiter + "NA" + end))
        elif is_number(value, mark):
            pieces.append(("number", body + delimiter, value.replace(",", "."), mark, end))
        else:
            counts["unreadable"] += 1
            pieces.append(("text", body + delimiter + "NA" + end))
    if mark_byte_order:
        pieces[0] = (pieces[0][0], "\ufeff" + pieces[0][1]) + pieces[0][2:]
    return pieces, counts


def main():
    converter = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 21)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        model = os.path.join(folder, "model.txt")
        with open(model, "w") as out:
            out.write(MODEL)
        cases = []
        for _ in range(count):
            text, delimiter, wanted, options = table(rng)
            expected = reference(text, delimiter, wanted, options[1] if options else None)
            if expected is not None:
                cases.append((text, wanted, options, expected))
        values = [piece[2] for _, _, _, (pieces, _) in cases for piece in pieces if piece[0] == "number"]
        listed = subprocess.run([converter, "--table", model, "--outside", "missing"], input="\n".join(values) + "\n",
                                capture_output=True, text=True, check=True).stdout.splitlines()
        ages = dict(zip(values, listed))
        for number_, (text, wanted, options, (pieces, counts)) in enumerate(cases):
            output = ""
            for piece in pieces:
                if piece[0] == "text":
                    output += piece[1]
                    continue
                _, before, value, mark, end = piece
                age = ages[value]
                if age == "NA":
                    counts["outside"] += 1
                else:
                    counts["converted"] += 1
                    age = age.replace(".", mark)
                output += before + age + end
            run = subprocess.run([converter, "--table", model, "--column", wanted] + options,
                                 input=text.encode(), capture_output=True)
            summary = (f"{counts['converted']} values converted, {counts['missing']} missing, "
                       f"{counts['outside']} outside the table, {counts['unreadable']} unreadable")
            if counts["comments"]:
                summary += f"; {counts['comments']} comment line{'s' if counts['comments'] > 1 else ''} passed through"
            err = run.stderr.decode(errors="replace")
            status = 3 if counts["unreadable"] else 0
            if run.stdout != output.encode() or run.returncode != status or \
                    not err.endswith("lomarek-convert: " + summary + "\n"):
                failures += 1
                if failures <= 5:
                    print(f"table {number_}: {text!r} --column {wanted!r} {options}")
                    print(f"  expected {output!r}, status {status}, {summary}")
                    print(f"  got      {run.stdout.decode(errors='replace')!r}, status {run.returncode}, {err!r}")
    print(f"{len(cases)} tables, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
