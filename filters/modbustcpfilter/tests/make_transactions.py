#!/usr/bin/python3
"""Writes a raw-IP capture of a Modbus TCP master polling a slave, one
request and one answer for every transaction number from 0 to 65535:
reads of holding registers (function 3), now and then an exception, and
writes of single registers (function 6).

usage: make_transactions.py <file.pcap>
"""
import struct
import sys

MASTER, SLAVE = bytes([10, 0, 0, 1]), bytes([10, 0, 0, 2])


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


class Flow:
    def __init__(self, src, dst, sport, dport):
        self.src, self.dst, self.sport, self.dport = src, dst, sport, dport
        self.seq, self.ident = 1000, 1

    def packet(self, payload, ack):
        tcp = struct.pack("!HHIIBBHHH", self.sport, self.dport, self.seq, ack, 5 << 4, 0x18, 65535, 0, 0)
        pseudo = self.src + self.dst + struct.pack("!BBH", 0, 6, len(tcp) + len(payload))
        tcp = tcp[:16] + struct.pack("!H", checksum(pseudo + tcp + payload)) + tcp[18:]
        ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(tcp) + len(payload), self.ident, 0x4000, 64, 6, 0,
                         self.src, self.dst)
        ip = ip[:10] + struct.pack("!H", checksum(ip)) + ip[12:]
        self.seq = (self.seq + len(payload)) & 0xFFFFFFFF
        self.ident = (self.ident + 1) & 0xFFFF
        return ip + tcp + payload


def mbap(transaction, unit, pdu):
    return struct.pack("!HHHB", transaction, 0, len(pdu) + 1, unit) + pdu


def main():
    master = Flow(MASTER, SLAVE, 40100, 502)
    slave = Flow(SLAVE, MASTER, 502, 40100)
    out = open(sys.argv[1], "wb")
    out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 101))
    for t in range(65536):
        unit = t % 247 + 1
        address = (t * 37) % 60000
        if t % 11 == 5:
            value = (t * 13) & 0xFFFF
            request = mbap(t, unit, struct.pack("!BHH", 6, address, value))
            answer = request
        else:
            count = t % 8 + 1
            request = mbap(t, unit, struct.pack("!BHH", 3, address, count))
            if t % 7 == 3:
                answer = mbap(t, unit, struct.pack("!BB", 0x83, 2))
            else:
                values = [(t + k * 4099) & 0xFFFF for k in range(count)]
                answer = mbap(t, unit, struct.pack("!BB%dH" % count, 3, 2 * count, *values))
        for packet in (master.packet(request, slave.seq), slave.packet(answer, master.seq)):
            seconds, micros = divmod(t * 20000, 1000000)
            out.write(struct.pack("<IIII", seconds, micros, len(packet), len(packet)))
            out.write(packet)
    out.close()


main()
