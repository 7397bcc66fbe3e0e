#!/usr/bin/env python3
"""Writes sample .xls workbooks with xlwt, an independent writer, for the reader tests.

usage: make_sample_workbook.py KIND OUTPUT
"""
import datetime
import sys

import xlwt


def params(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("FUNCODE_1")
    for c, name in enumerate(["ethAddr", "comAddr", "name", "defaultVal", "details"]):
        sheet.write(0, c, name)
    rows = [
        [1, 4096, "Run frequency", 0.1, "first\nsecond line"],
        [2, -3, "O'Brien", 1.5e-7, "  padded  "],
        # row 3 of the sheet is left blank: the reader keeps it, the engine drops it
        None,
        [3, 3.0, "频率设定", 123456.789, ""],
        [4, 2 ** 40, "big", -0.25, "   "],
    ]
    for r, row in enumerate(rows, start=1):
        if row is None:
            continue
        for c, value in enumerate(row):
            if value != "":
                sheet.write(r, c, value)
    book.add_sheet("Sheet2")
    status = book.add_sheet("STATUS")
    # The used range starts at C3 here.
    status.write(2, 2, "staNum")
    status.write(2, 3, "name")
    status.write(3, 2, 7)
    status.write(3, 3, "电压")
    status.write(5, 3, "last")
    dates = book.add_sheet("DATES")
    dates.write(0, 0, "when")
    dates.write(1, 0, datetime.date(2014, 6, 23), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
    dates.write(2, 0, datetime.datetime(2014, 6, 23, 12, 0, 0), xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS"))
    dates.write(3, 0, datetime.date(1900, 1, 1), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
    book.save(path)


def long_text(path, text):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("ALARM")
    sheet.write(0, 0, "solution")
    sheet.write(1, 0, "short")
    sheet.write(2, 0, text)
    book.save(path)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    kinds = {
        "params": params,
        # Texts whose shared string spans more than two records.
        "long-wide": lambda p: long_text(p, "\u89e3" * 20000),
        "long-narrow": lambda p: long_text(p, "x" * 20000),
        # The longest text that still fits into two records when it starts a record.
        "fits-wide": lambda p: long_text(p, "\u89e3" * 4000),
    }
    kinds[kind](path)


if __name__ == "__main__":
    main()
