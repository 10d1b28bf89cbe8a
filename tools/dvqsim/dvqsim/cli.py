"""The command line: options, the ready line, the exit codes and the signals that end it."""

import argparse
import signal
import sys

from .replacement import Replacement
from .scenario import ScenarioError, load_scenario
from .servers import Simulator

DEFAULT_TCP_PORT = 1771


def main(argv=None):
    parser = argparse.ArgumentParser(description="DVQ controller simulator (test peer)")
    parser.add_argument("--tcp", type=int, default=DEFAULT_TCP_PORT, metavar="PORT",
                        help="TCP port on 127.0.0.1 (default 1771; 0 picks a free port)")
    parser.add_argument("--pty", metavar="LINK", help="also serve a pseudo-terminal linked at LINK")
    parser.add_argument("--scenario", metavar="FILE.json", help="controller state and timeline")
    parser.add_argument("--log", metavar="FILE", help="append one line per command received")
    parser.add_argument("--replace", metavar="FILE.json", help="another controller takes the line (replacement.py)")
    args = parser.parse_args(argv)
    try:
        replacement = Replacement(args.replace) if args.replace else None
        simulator = Simulator(load_scenario(args.scenario), args.tcp, args.pty, args.log, replacement)
    except ScenarioError as error:
        print("dvqsim: %s" % error, file=sys.stderr)
        return 2
    except OSError as error:
        print("dvqsim: %s" % error, file=sys.stderr)
        return 1
    signal.signal(signal.SIGTERM, simulator.stop)
    signal.signal(signal.SIGINT, simulator.stop)
    print(simulator.ready_line(), flush=True)
    simulator.run()
    return 0
