#!/usr/bin/python3
"""Writes IPv4 packets built with scapy to a raw-IP capture file.

usage: make_capture.py <file.pcap>
"""
import sys

from scapy.all import IP, TCP, UDP, Raw, wrpcap
from scapy.data import DLT_RAW

packets = [
    IP(src="10.1.2.3", dst="192.168.7.9", id=4321, ttl=33) / TCP(sport=1025, dport=23, flags="PA", seq=7) / Raw(b"hello"),
    IP(src="172.16.0.1", dst="172.16.0.2", id=1, ttl=64) / TCP(sport=40000, dport=80, flags="S"),
    IP(src="127.0.0.1", dst="127.0.0.1", id=65535, ttl=1) / TCP(sport=5000, dport=5001, flags="UAPRSF", urgptr=1) / Raw(b"u"),
    IP(src="10.0.0.9", dst="10.0.0.10", id=77, ttl=128) / TCP(sport=502, dport=33000, flags="A",
                                                           options=[("MSS", 1460), ("NOP", None), ("NOP", None)]) / Raw(b"opts"),
    IP(src="192.0.2.1", dst="198.51.100.2", id=300, ttl=200) / UDP(sport=5353, dport=53) / Raw(b"query-bytes!"),
    IP(src="192.0.2.7", dst="192.0.2.8", id=0, ttl=9) / UDP(sport=40001, dport=40002) / Raw(b"x" * 20),
]
wrpcap(sys.argv[1], packets, linktype=DLT_RAW)
