"""A tag-reader unit on one end of a pseudo-terminal pair: sends the frames
given on the command line, one write each, as the unit sends a tag when it is
presented. Usage: tag_reader_peer.py <device> <frame>..."""
import os
import sys
import termios


def main():
    fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = termios.B9600
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    for frame in sys.argv[2:]:
        os.write(fd, frame.encode("latin-1"))
    termios.tcdrain(fd)
    os.close(fd)


if __name__ == "__main__":
    main()
