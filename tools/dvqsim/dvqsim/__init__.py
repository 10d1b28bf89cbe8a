"""DVQ controller simulator: a test peer for the controller managers.

framing     frames from "(" to ")", their checksums and the command log's escapes
codes       nozzle codes, state letters and the controller's calendar
scenario    the scenario file: reading, checking, and the typed entries it gives
controller  the controller's state and its replies, one handler per command
timeline    changes of the state at fixed seconds after the start
faults      the scenario's fault switches, applied to each reply
servers     the TCP listener, the pseudo-terminal and the select loop
replacement another controller that takes the line mid-work
cli         the command line and the ready line
"""
