#!/usr/bin/python3
"""A pymodbus client and server exchanging requests, with every byte recorded.

usage: modbus_exchange.py rtu|tcp

rtu: client and server sit on two pseudo-terminals whose other ends a relay
joins, as a serial cable would; tcp: the client talks to the server on
127.0.0.1 through a relaying listener. The relay records the bytes in the
order they cross. Output, one line each:
  op fc=<n> unit=<n> address=<n> [count=<n>] [values=a,b,...] [exception=<n>] [unanswered=<n>]
(unanswered: the request went out n times and the slave said nothing)
  bytes <hex of everything recorded, in order>
"""
import os
import select
import socket
import sys
import threading
import time
import tty

from pymodbus.client import ModbusSerialClient, ModbusTcpClient
from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server import StartSerialServer, StartTcpServer

UNIT = 17
recorded = bytearray()
recorded_lock = threading.Lock()
# While set, what the client sends is recorded but never reaches the server:
# a slave that does not answer. The bytes held back are counted.
silence = threading.Event()
held_back = [0]


def context():
    store = ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, [i % 3 == 0 for i in range(300)]),
        di=ModbusSequentialDataBlock(0, [i % 2 == 1 for i in range(100)]),
        hr=ModbusSequentialDataBlock(0, [i * 7 + 1 for i in range(100)]),
        ir=ModbusSequentialDataBlock(0, [60000 - i for i in range(100)]),
        zero_mode=True,
    )
    return ModbusServerContext(slaves=store, single=True)


def relay(a, b, read, write, stop):
    """Copies both ways between two endpoints (a the client's) and records
    what passes."""
    while not stop.is_set():
        ready, _, _ = select.select([a, b], [], [], 0.05)
        for src in ready:
            try:
                data = read(src)
            except OSError:
                return
            if not data:
                return
            with recorded_lock:
                recorded.extend(data)
                if src == a and silence.is_set():
                    held_back[0] += len(data)
                    continue
            write(b if src == a else a, data)


def wait_until(cond, limit=15.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(0.02)
    return cond()


def exchanges(client, report, unanswered=None):
    r = client.read_holding_registers(0, 10, slave=UNIT)
    report(3, r, address=0, count=10, values=r.registers)
    if unanswered:
        # The slave falls silent: the master times out and asks again.
        unanswered(3, 5, 2)
        unanswered(1, 7, 4)
        # Back: an exception first, then a plain read.
        r = client.read_holding_registers(200, 2, slave=UNIT)
        report(3, r, address=200, count=2)
    r = client.read_coils(3, 10, slave=UNIT)
    report(1, r, address=3, count=10, values=[int(b) for b in r.bits])
    r = client.read_discrete_inputs(5, 8, slave=UNIT)
    report(2, r, address=5, count=8, values=[int(b) for b in r.bits])
    r = client.read_input_registers(8, 3, slave=UNIT)
    report(4, r, address=8, count=3, values=r.registers)
    r = client.write_coil(172, True, slave=UNIT)
    report(5, r, address=172, values=[1])
    r = client.write_coil(173, False, slave=UNIT)
    report(5, r, address=173, values=[0])
    r = client.write_register(1, 0x1234, slave=UNIT)
    report(6, r, address=1, values=[0x1234])
    coils = [1, 0, 1, 1, 0, 0, 1, 1, 1, 0]
    r = client.write_coils(19, [bool(c) for c in coils], slave=UNIT)
    report(15, r, address=19, count=len(coils), values=coils)
    r = client.write_registers(1, [10, 258], slave=UNIT)
    report(16, r, address=1, count=2, values=[10, 258])
    r = client.read_holding_registers(200, 2, slave=UNIT)
    report(3, r, address=200, count=2)


def main():
    mode = sys.argv[1]
    ops = []

    def report(fc, response, **fields):
        if response.isError():
            fields["exception"] = response.exception_code
            fields.pop("values", None)
        ops.append((fc, fields))

    stop = threading.Event()
    if mode == "rtu":
        client_master, client_slave = os.openpty()
        server_master, server_slave = os.openpty()
        for fd in (client_slave, server_slave):
            tty.setraw(fd)
        client_path, server_path = os.ttyname(client_slave), os.ttyname(server_slave)
        threading.Thread(target=relay, daemon=True,
                         args=(client_master, server_master, lambda fd: os.read(fd, 4096),
                               os.write, stop)).start()
        threading.Thread(target=StartSerialServer, daemon=True,
                         kwargs=dict(context=context(), framer=ModbusRtuFramer, port=server_path,
                                     baudrate=19200, timeout=0.05)).start()
        client = ModbusSerialClient(client_path, framer=ModbusRtuFramer, baudrate=19200, timeout=3)
        if not wait_until(client.connect):
            sys.exit("client did not connect")
        # The server opens its port asynchronously; wait until it answers.
        if not wait_until(lambda: not client.read_coils(0, 1, slave=UNIT).isError()):
            sys.exit("server did not answer")
        with recorded_lock:
            recorded.clear()
    else:
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        server_port = probe.getsockname()[1]
        probe.close()
        threading.Thread(target=StartTcpServer, daemon=True,
                         kwargs=dict(context=context(), address=("127.0.0.1", server_port))).start()
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)

        def accept_and_relay():
            accepted, _ = listener.accept()
            upstream = socket.create_connection(("127.0.0.1", server_port))
            relay(accepted, upstream, lambda s: s.recv(4096), lambda s, d: s.sendall(d), stop)

        def server_up():
            try:
                socket.create_connection(("127.0.0.1", server_port), timeout=1).close()
                return True
            except OSError:
                return False

        if not wait_until(server_up):
            sys.exit("server did not start")
        threading.Thread(target=accept_and_relay, daemon=True).start()
        client = ModbusTcpClient("127.0.0.1", port=listener.getsockname()[1], timeout=3)
        if not wait_until(client.connect):
            sys.exit("client did not connect")

    unanswered = None
    if mode == "rtu":
        def unanswered(fc, address, count):
            """Requests that get no answer; the op says how many went out."""
            quiet = ModbusSerialClient(client_path, framer=ModbusRtuFramer, baudrate=19200, timeout=0.3,
                                       retries=2)
            quiet.connect()
            held_back[0] = 0
            silence.set()
            read = quiet.read_holding_registers if fc == 3 else quiet.read_coils
            # The master's own retry: the same request once more.
            for _ in range(2):
                read(address, count, slave=UNIT)
            time.sleep(0.1)
            silence.clear()
            quiet.close()
            ops.append((fc, dict(address=address, count=count, unanswered=held_back[0] // 8)))

    exchanges(client, report, unanswered)
    client.close()
    stop.set()
    for fc, fields in ops:
        words = ["op", "fc=%d" % fc, "unit=%d" % UNIT]
        for key in ("address", "count", "exception", "unanswered"):
            if fields.get(key) is not None:
                words.append("%s=%d" % (key, fields[key]))
        if "values" in fields:
            words.append("values=" + ",".join(str(v) for v in fields["values"]))
        print(" ".join(words))
    with recorded_lock:
        print("bytes " + recorded.hex())
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
