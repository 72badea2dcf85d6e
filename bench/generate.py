#!/usr/bin/python3
"""Writes N lines of 10 comma-separated fields, the same bytes for the same N.

Fields mix integers, decimals with two places, codes with leading zeros, dates
and Vietnamese text with diacritics; about 100 bytes a line.
Usage: generate.py LINES OUTPUT
"""
import random
import sys

GIVEN = ["Nguyễn", "Trần", "Lê", "Phạm", "Hoàng", "Vũ", "Đặng", "Bùi"]
NAMES = ["Văn Ánh", "Thị Hương", "Minh Đức", "Quốc Bảo", "Thu Trang", "Hữu Phước"]
CITIES = ["Hà Nội", "Đà Nẵng", "Huế", "Cần Thơ", "Hải Phòng", "Nha Trang", "Vũng Tàu"]
GOODS = ["Gạo tám thơm", "Cà phê sữa đá", "Nước mắm", "Bánh chưng", "Phở bò", "Trà xanh"]


def main(count, path):
    rnd = random.Random(20261215)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        for i in range(count):
            fields = [
                str(i + 1),
                "%06d" % rnd.randrange(1000000),
                "%s %s" % (rnd.choice(GIVEN), rnd.choice(NAMES)),
                rnd.choice(CITIES),
                "2026-%02d-%02d" % (rnd.randrange(1, 13), rnd.randrange(1, 29)),
                str(rnd.randrange(1, 500)),
                "%d.%02d" % (rnd.randrange(100000), rnd.randrange(100)),
                rnd.choice(GOODS),
                "%d.%02d" % (rnd.randrange(1000), rnd.randrange(100)),
                "0%d" % rnd.randrange(100000000, 999999999),
            ]
            out.write(",".join(fields) + "\n")


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2])
