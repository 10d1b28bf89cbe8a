#!/usr/bin/python3
"""Writes PPP frames of IPv4 packets twice: as a serial line carries them in
HDLC-like framing, one flag shared between frames (escapes and frame check
sequence included), and as a capture file of the same frames (link type
PPP) for tshark.

usage: make_shared_flag_stream.py <stream file> <file.pcap>
"""
import struct
import sys


def fcs16(data):
    fcs = 0xFFFF
    for byte in data:
        fcs ^= byte
        for _ in range(8):
            fcs = (fcs >> 1) ^ 0x8408 if fcs & 1 else fcs >> 1
    return fcs ^ 0xFFFF


def checksum(data):
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def ip_packet(n):
    # Payload bytes that need escaping (0x7E, 0x7D, control characters) now and then.
    payload = bytes((n * 7 + k * 13) & 0xFF for k in range(8 + n % 40))
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(payload), n, 0, 64, 17, 0,
                         bytes([10, 0, n >> 8 & 0xFF, n & 0xFF]), bytes([10, 0, 0, 1]))
    header = header[:10] + struct.pack("!H", checksum(header)) + header[12:]
    return header + payload


def escaped(data):
    out = bytearray()
    for byte in data:
        if byte in (0x7E, 0x7D) or byte < 0x20:
            out += bytes([0x7D, byte ^ 0x20])
        else:
            out.append(byte)
    return bytes(out)


def main():
    stream = bytearray(b"\x7E")
    pcap = bytearray(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 9))
    for n in range(500):
        # Address and control present in most frames, compressed in some.
        frame = (b"\xFF\x03" if n % 5 else b"") + b"\x00\x21" + ip_packet(n)
        fcs = fcs16(frame)
        stream += escaped(frame + struct.pack("<H", fcs)) + b"\x7E"
        full = frame if n % 5 else b"\xFF\x03" + frame
        pcap += struct.pack("<IIII", n, 0, len(full), len(full)) + full
    open(sys.argv[1], "wb").write(stream)
    open(sys.argv[2], "wb").write(pcap)


main()
