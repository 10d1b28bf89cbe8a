#!/usr/bin/python3
"""Two independent Modbus RTU masters, mbpoll and pymodbus's client, taking
turns against one slave on a serial device: what one writes, the other reads
back. Each step prints "ok <step>" or "FAIL <step>: <why>".

usage: two_masters.py <device> <station>
"""
import re
import subprocess
import sys

import serial
from pymodbus.client import ModbusSerialClient
from pymodbus.diag_message import ReturnDiagnosticRegisterRequest
from pymodbus.other_message import ReportSlaveIdRequest
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.utilities import computeCRC

DEVICE, STATION = sys.argv[1], int(sys.argv[2])
failures = 0


def report(step, ok, why=""):
    global failures
    if ok:
        print("ok", step, flush=True)
    else:
        failures += 1
        print("FAIL %s: %s" % (step, why), flush=True)


def mbpoll(table, reference, count=1, values=()):
    """One mbpoll run with PDU addressing; the values read, by address."""
    command = ["mbpoll", "-m", "rtu", "-a", str(STATION), "-b", "9600", "-P", "none", "-0", "-1",
               "-o", "2", "-t", table, "-r", str(reference)]
    if not values:
        command += ["-c", str(count)]
    command += [DEVICE] + [str(v) for v in values]
    run = subprocess.run(command, capture_output=True, text=True, timeout=30)
    read = {int(a): int(v) for a, v in re.findall(r"^\[(\d+)\]:\s+(-?\d+)", run.stdout, re.M)}
    return run.returncode, read, run.stdout + run.stderr


def pymodbus(action):
    client = ModbusSerialClient(DEVICE, framer=ModbusRtuFramer, baudrate=9600, timeout=2)
    if not client.connect():
        return None
    try:
        return action(client)
    finally:
        client.close()


def raw(frame):
    """Bytes with their checksum, written without waiting for an answer."""
    crc = computeCRC(bytes(frame))
    with serial.Serial(DEVICE, 9600, timeout=0) as port:
        port.write(bytes(frame) + crc.to_bytes(2, "big"))
        port.flush()


def ask(frame):
    """The reply to frame (checksum added), without its checksum, or None."""
    crc = computeCRC(bytes(frame))
    with serial.Serial(DEVICE, 9600, timeout=2) as port:
        port.reset_input_buffer()
        port.write(bytes(frame) + crc.to_bytes(2, "big"))
        port.flush()
        head = port.read(2)
        if len(head) < 2:
            return None
        rest = port.read(3 if head[1] & 0x80 else 6)
        reply = head + rest
        if computeCRC(reply[:-2]).to_bytes(2, "big") != reply[-2:]:
            return None
        return reply[:-2]


# mbpoll writes registers (function 16), pymodbus reads them (function 3).
code, _, text = mbpoll("4", 10, values=(100, 200, 300))
report("mbpoll writes registers", code == 0, text)
r = pymodbus(lambda c: c.read_holding_registers(10, 3, slave=STATION))
report("pymodbus reads them", r is not None and not r.isError() and r.registers == [100, 200, 300], r)

# pymodbus writes one register (6) and two (16), mbpoll reads them.
r = pymodbus(lambda c: c.write_register(20, 4242, slave=STATION))
report("pymodbus writes a register", r is not None and not r.isError(), r)
r = pymodbus(lambda c: c.write_registers(21, [1, 65535], slave=STATION))
report("pymodbus writes registers", r is not None and not r.isError(), r)
code, read, text = mbpoll("4", 20, count=3)
report("mbpoll reads them", code == 0 and read == {20: 4242, 21: 1, 22: 65535}, text)

# mbpoll writes one coil (5) and several (15), pymodbus reads them (1).
code, _, text = mbpoll("0", 5, values=(1,))
report("mbpoll writes a coil", code == 0, text)
code, _, text = mbpoll("0", 8, values=(1, 0, 1, 1))
report("mbpoll writes coils", code == 0, text)
r = pymodbus(lambda c: c.read_coils(5, 7, slave=STATION))
report("pymodbus reads the coils", r is not None and not r.isError() and r.bits[:7] ==
       [True, False, False, True, False, True, True], r)

# pymodbus writes coils (15), mbpoll reads them (1).
r = pymodbus(lambda c: c.write_coils(30, [True, True, False, True], slave=STATION))
report("pymodbus writes coils", r is not None and not r.isError(), r)
code, read, text = mbpoll("0", 30, count=4)
report("mbpoll reads the coils", code == 0 and read == {30: 1, 31: 1, 32: 0, 33: 1}, text)

# Exceptions, each from the slave.
for step, action, expected in [
        ("registers past the end", lambda c: c.read_holding_registers(65535, 2, slave=STATION), 2),
        ("too many registers", lambda c: c.read_holding_registers(0, 126, slave=STATION), 3),
        ("too many coils", lambda c: c.read_coils(0, 2001, slave=STATION), 3),
        ("coils written past the end", lambda c: c.write_coils(65535, [True, True], slave=STATION), 2),
        # This client's own diagnostic call addresses station 0 whatever it
        # is told; the request is built here with the station set.
        ("diagnostics other than echo", lambda c: c.execute(ReturnDiagnosticRegisterRequest(unit=STATION)), 3)]:
    r = pymodbus(action)
    report("exception: " + step, r is not None and r.isError() and getattr(r, "exception_code", None) == expected, r)

# Requests a Modbus slave refuses with exception 3 (illegal data value).
for step, action in [
        ("read no registers", lambda c: c.read_holding_registers(0, 0, slave=STATION)),
        ("read no coils", lambda c: c.read_coils(0, 0, slave=STATION)),
        ("write no registers", lambda c: c.write_registers(0, [], slave=STATION)),
        ("write no coils", lambda c: c.write_coils(0, [], slave=STATION)),
        ("write 124 registers", lambda c: c.write_registers(0, [1] * 124, slave=STATION))]:
    r = pymodbus(action)
    report("exception: " + step, r is not None and r.isError() and getattr(r, "exception_code", None) == 3, r)
code, read, text = mbpoll("4", 0, count=1)
report("refused writes changed nothing", code == 0 and read == {0: 0}, text)
r = pymodbus(lambda c: c.write_registers(200, list(range(123)), slave=STATION))
report("123 registers are written", r is not None and not r.isError(), r)

# A coil takes only ON (FF 00) and OFF (00 00).
r = ask([STATION, 5, 0, 60, 0x12, 0x34])
report("exception: a coil value other than ON or OFF", r == bytes([STATION, 0x85, 3]), r)
code, _, text = mbpoll("0", 60, values=(1,))
report("mbpoll switches a coil on", code == 0, text)
r = pymodbus(lambda c: c.write_coil(60, False, slave=STATION))
report("pymodbus switches it off", r is not None and not r.isError(), r)
code, read, text = mbpoll("0", 60, count=1)
report("mbpoll reads it off", code == 0 and read == {60: 0}, text)

# Report slave identity in the standard form: station, 17, CRC.
r = pymodbus(lambda c: c.execute(ReportSlaveIdRequest(unit=STATION)))
report("report slave identity", r is not None and not r.isError() and r.status, r)

# A broadcast write gets no reply, and is executed.
raw([0, 6, 0, 40, 0, 77])
code, read, text = mbpoll("4", 40, count=1)
report("a broadcast write is executed", code == 0 and read == {40: 77}, text)

sys.exit(1 if failures else 0)
