#!/usr/bin/python3
"""DVQ controller simulator: a test peer for the controller managers.

It answers the controller's ASCII protocol on 127.0.0.1 over TCP and on a
pseudo-terminal, from a scenario file (see README.md). The simulator itself is
the package beside this script; this file keeps the command line where the
start script and the tests look for it.
"""

import os
import sys

# Found even when the interpreter is told not to put the script's folder on the path.
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from dvqsim.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
