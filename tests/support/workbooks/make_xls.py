#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes an Excel 97-2003 workbook for the import tests and benchmarks.

Usage: make_xls.py OUT.xls < sheets.json
where sheets.json is [{"name": "菜谱", "rows": [["菜名", "单位", ...], ["宫保鸡丁", "份", 28.5, ...]]}].
Numbers in the JSON become number cells, strings text cells, null an empty cell.
"""
import json
import sys

import xlwt


def main():
    out = sys.argv[1]
    sheets = json.load(sys.stdin)
    book = xlwt.Workbook(encoding="utf-8")
    for sheet in sheets:
        ws = book.add_sheet(sheet["name"])
        for r, row in enumerate(sheet["rows"]):
            for c, value in enumerate(row):
                if value is not None:
                    ws.write(r, c, value)
    book.save(out)


if __name__ == "__main__":
    main()
