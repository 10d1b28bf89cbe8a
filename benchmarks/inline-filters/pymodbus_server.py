#!/usr/bin/python3
"""Requests answered per second by pymodbus's server side: the RTU framer
takes the bytes, the server decoder makes the request, which is executed on
a slave context and encoded as a reply frame, with no port in between.

usage: pymodbus_server.py <hex frame> [<hex frame> ...]; prints the rate."""
import sys
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.factory import ServerDecoder
from pymodbus.framer.rtu_framer import ModbusRtuFramer

frames = [bytes.fromhex(h) for h in sys.argv[1:]]
block = lambda: ModbusSequentialDataBlock(0, [0] * 65536)
context = ModbusServerContext(slaves={1: ModbusSlaveContext(di=block(), co=block(), hr=block(), ir=block())},
                              single=False)
framer = ModbusRtuFramer(ServerDecoder())
answered = 0


def execute(request):
    global answered
    response = request.execute(context[request.unit_id])
    response.unit_id = request.unit_id
    framer.buildPacket(response)
    answered += 1


rounds = 2000
start = time.perf_counter()
for _ in range(rounds):
    for frame in frames:
        framer.processIncomingPacket(frame, execute, unit=[1])
elapsed = time.perf_counter() - start
if answered != rounds * len(frames):
    sys.exit("answered %d of %d" % (answered, rounds * len(frames)))
print(answered / elapsed)
