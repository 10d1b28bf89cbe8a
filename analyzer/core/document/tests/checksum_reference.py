#!/usr/bin/python3
"""Reference checksums, written from the published definitions alone.

For each file named on the command line, prints one line of twelve results
in menu order (SUM8 ... LRC16 big endian), each as hexadecimal byte pairs
joined by '-'. The CRC is CRC-16/MODBUS as catalogued: width 16, polynomial
0x8005 reflected (0xA001), initial value 0xFFFF, input and output
reflected, no final XOR, check value 0x4B37 over "123456789".
"""
import functools
import sys


def crc16_modbus_bitwise(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


@functools.lru_cache(maxsize=None)
def crc_table():
    # Each entry is the bitwise definition applied to one byte from zero.
    table = []
    for i in range(256):
        crc = i
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
        table.append(crc)
    return table


def crc16_modbus(data):
    if len(data) <= 4096:
        return crc16_modbus_bitwise(data)
    table = crc_table()
    crc = 0xFFFF
    for byte in data:
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8)
    return crc


def lrc(data):
    value = 0
    for byte in data:
        value ^= byte
    return value


def le(value):
    return [value & 0xFF, value >> 8]


def be(value):
    return [value >> 8, value & 0xFF]


def checksums(data):
    total = sum(data)
    sum8 = total % 256
    sum16 = total % 65536
    crc = crc16_modbus(data)
    x = lrc(data)
    return [
        [sum8], le(sum16), be(sum16),
        [(-sum8) % 256], le((-sum16) % 65536), be((-sum16) % 65536),
        [crc & 0xFF], le(crc), be(crc),
        [x], le(x), be(x),
    ]


def main():
    assert crc16_modbus_bitwise(b"123456789") == 0x4B37
    for name in sys.argv[1:]:
        with open(name, "rb") as f:
            data = f.read()
        print(" ".join("-".join("%02X" % b for b in r) for r in checksums(data)))


if __name__ == "__main__":
    main()
