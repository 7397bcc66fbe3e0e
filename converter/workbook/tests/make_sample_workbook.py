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


def drive(path):
    """A parameter workbook of every table kind, as a drive maker keeps one: header rows of column
    names, numbers and texts, Chinese and multi-line texts, blank rows, a sheet wider than its kind,
    one narrower, and sheets of no kind."""
    book = xlwt.Workbook(encoding="utf-8")

    def sheet(name, header, rows):
        s = book.add_sheet(name)
        for c, h in enumerate(header):
            s.write(0, c, h)
        for r, row in enumerate(rows, start=1):
            for c, value in enumerate(row or []):
                if value is not None:
                    s.write(r, c, value)

    sheet("FUNCODE_100",
          ["ethAddr", "comAddr", "funCode", "name", "defaultVal", "scale", "writeLevel", "showLevel",
           "minVal", "maxVal", "unit", "details"],
          [["功能码组", "P00", "基本功能组"],
           [0, 0, "P00.00", "速度控制模式", 1, 1, 0, 0, 0, 2, None, "0:无速度传感器矢量控制\n1:V/F控制"],
           None,  # a blank row: dropped
           [3, 3, "P00.03", " 最大输出频率 ", 50.5, 100, 1, 1, "P00.04", 400, "Hz", "P00.04~400.00Hz"],
           ["  ", None, None, None],  # only blanks: kept as empty texts
           [4, 4, "P00.04", "O'Brien", 0.1, -1, 0, 1, -32768, 65535, "\u3000%\u3000", "tab\tinside"],
           # numbers that need all their digits, or an exponent, to come through exactly
           [5, 5, "P00.05", "sum", 0.1 + 0.2, 1, 0, 1, 0.0001, 1e16, 0.0001, 1e16]])
    sheet("ALARM", ["faultNum", "faultCode", "faultrName", "faultReason", "solution"],
          [[1, "E001", "加速过电流", "加速太快", "延长加速时间"],
           ["/", None, None, "或电网电压偏低", "检查输入电源"]])
    sheet("COMSIGNAL",
          ["sigCode", "sigControlCode", "name", "unitScale", "preUnitScale", "unit", "maxVal", "minVal",
           "sigType", "associatedPara", "bitIndex", "sigDataType", "preUnitBasicVal", "convertEnable", "detail"],
          [[12290, 1, "运行频率", 100, 1, "Hz", 40000, 0, 0, "P00.00", 0, 0, None, 0, "输出频率"],
           [12297, 8, "S1端子", 1, 1, "NULL", 1, 0, 1, "P05.00", 0, 0, None, 0, "输入端子S1"]])
    # Wider than its kind: the 16th column is not stored.
    sheet("ETHSIGNAL",
          ["sigCode", "sigControlCode", "name", "unitScale", "preUnitScale", "unit", "maxVal", "minVal",
           "sigType", "associatedPara", "bitIndex", "sigDataType", "preUnitBasicVal", "convertEnable", "detail",
           "remark"],
          [[12290, 1, "运行频率", 100, 1, "Hz", 40000, 0, 0, "P00.00", 0, 1, 5000, 1, "输出频率", "not stored"]])
    sheet("Notes", ["text"], [["a sheet of no kind"]])
    # Narrower than its kind: the missing columns stay NULL.
    sheet("STATUS", ["staNum", "ethAddr", "comAddr"], [[1, 12290, 12290], [2, 12291, 12291]])
    sheet("MACHINE_LIST",
          ["machineName", "ethAddr", "comAddr", "controlAddr", "faultType", "statusType", "factoryGroup",
           "pswAddr", "pswFaultCode", "faultPosition", "faultStartAddr", "faultCount", "controlID",
           "machineCode", "pswInput", "unsupportLan"],
          [["KV300", "8192", "8192", "8192", "1", "1", "15", "3840", "0", "1", "28672", "10", "1",
            "300", "3841", "EN"]])
    sheet("SDSIGNAL", ["sigCode", "name"], [[1, "运行频率"]])
    book.save(path)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    kinds = {
        "params": params,
        "drive": drive,
        # Texts whose shared string spans more than two records.
        "long-wide": lambda p: long_text(p, "\u89e3" * 20000),
        "long-narrow": lambda p: long_text(p, "x" * 20000),
        # The longest text that still fits into two records when it starts a record.
        "fits-wide": lambda p: long_text(p, "\u89e3" * 4000),
    }
    kinds[kind](path)


if __name__ == "__main__":
    main()
