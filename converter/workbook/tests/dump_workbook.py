#!/usr/bin/env python3
"""Dumps an .xls workbook with xlrd, an independent reader, one line per sheet and row.

Lines: "S<TAB>name" for a sheet, "R" followed by "<TAB>cell" for each row; backslash, tab, CR and
LF inside texts are written as \\\\, \\t, \\r and \\n. Numbers are written with repr().
usage: dump_workbook.py WORKBOOK OUTPUT
"""
import sys

import xlrd


def esc(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def main():
    book = xlrd.open_workbook(sys.argv[1])
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as out:
        for sheet in book.sheets():
            out.write("S\t" + esc(sheet.name) + "\n")
            for r in range(sheet.nrows):
                cells = []
                for c in range(sheet.ncols):
                    value = sheet.cell_value(r, c)
                    cells.append(esc(value) if isinstance(value, str) else repr(value))
                out.write("R" + "".join("\t" + c for c in cells) + "\n")


if __name__ == "__main__":
    main()
