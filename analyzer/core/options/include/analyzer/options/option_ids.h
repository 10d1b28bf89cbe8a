#pragma once
// Option ids: the keys of COptions and of the property lists. 6 and 22 are
// not used.

namespace analyzer {

enum OptionId : int {
    OPTION_FONT = 0,
    OPTION_AUTOSCROLL = 1,
    OPTION_DATA_FORMAT = 2,
    OPTION_DATA_ADDRESS_FORMAT = 3,
    OPTION_DISPLAY_WIDTH = 4,
    OPTION_NUMBER_OF_BYTES_ROW = 5,
    OPTION_BREAK = 7,
    OPTION_CHARACTER = 8,
    OPTION_FILTER1 = 9,
    OPTION_FILTER2 = 10,
    OPTION_FILTER3 = 11,
    OPTION_FILTER4 = 12,
    OPTION_INFO_LEVEL = 13,
    OPTION_TYPE = 14,
    OPTION_PROTOCOL = 15,
    OPTION_SERVER_CLIENT = 16,
    OPTION_IP_ADDRESS = 17,
    OPTION_REMOTE_PORT_NUMBER = 18,
    OPTION_LOCAL_PORT_NUMBER = 19,
    OPTION_CLIENT_INACTIVITY_TIMEOUT = 20,
    OPTION_PORT_PARAMETERS = 21,
    OPTION_PORT = 23,
    OPTION_PORT2 = 24,
    OPTION_SPEED = 25,
    OPTION_PARITY = 26,
    OPTION_DATA_BITS = 27,
    OPTION_STOP_BITS = 28,
    OPTION_HARDWARE_FLOW_CONTROL = 29,
    OPTION_CTS_OUTPUT_CONTROL = 30,
    OPTION_DSR_OUTPUT_CONTROL = 31,
    OPTION_DSR_SENSITIVITY = 32,
    OPTION_DTR_CONTROL = 33,
    OPTION_RTS_CONTROL = 34,
    OPTION_SOFTWARE_FLOW_CONTROL = 35,
    OPTION_XON_XOFF_OUTPUT_CONTROL = 36,
    OPTION_XON_XOFF_INPUT_CONTROL = 37,
    OPTION_CONT_SEND_AFTER_XOFF = 38,
    OPTION_XON_LIMIT = 39,
    OPTION_XOFF_LIMIT = 40,
    OPTION_XON_CHAR = 41,
    OPTION_XOFF_CHAR = 42,
    OPTION_MONITOR = 43,
    OPTION_TIMESTAMPS = 44,
    OPTION_INLINE_FILTER = 45,
};

// Groups: the property list that shows an option.
enum OptionGroup : int { GROUP_COMMUNICATION = 0, GROUP_DISPLAY = 1, GROUP_FILTER = 2 };

// Connection types for which an option is listed; 0 = every type.
enum ConnectionTypeBits : unsigned {
    CONN_ALL = 0,
    CONN_SERIAL = 0x02,            // "Type" 0
    CONN_INTERNAL_MONITOR = 0x04,  // "Type" 2 and 3
    CONN_ETHERNET = 0x08,          // "Type" 1
    CONN_EXTERNAL_MONITOR = 0x10,  // "Type" 4
};

// Kind flags: how the property lists present and edit an option.
enum OptionKind : unsigned {
    KIND_IP_ADDRESS = 0x0002,
    KIND_NUMERIC_TEXT = 0x0004,
    KIND_CHOICE = 0x0008,
    KIND_FONT = 0x0010,
    KIND_CHARACTER_CODE = 0x0020,
    KIND_INDENT1 = 0x0100,
    KIND_INDENT2 = 0x0200,
    KIND_CHOICE_TEXT = 0x0400,
    KIND_HEADING = 0x8000,
    // Any of these makes an option keep its value as text.
    KIND_TEXT_VALUED = KIND_IP_ADDRESS | KIND_NUMERIC_TEXT | KIND_FONT | KIND_CHOICE_TEXT,
};

}  // namespace analyzer
