#pragma once
// COM port names and the devices they stand for. "COMn" (n from 1 to 255,
// "com" in any case) opens $TRZ_COM<n> when set, else the string value
// "COM<n>" of the machine hive's key Software\TRZ\ComMap, else /dev/ttyS<n-1>.
#include "platform/status/status.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::paths {

// The port number of a COM name; InvalidName, with a text naming it, for
// anything else.
platform::Result<int> ComPortNumber(std::string_view comName);

platform::Result<std::string> ComDevicePath(std::string_view comName);

// "COM1" to "COM32" and every mapped COM name whose device exists now, in
// the order of their numbers.
std::vector<std::string> ExistingComPorts();

// The one way every program names a port that failed to open, such as
// "COM3 (/dev/ttyS2): No such file or directory"; the caller puts its own
// words in front.
std::string PortOpenFailureText(std::string_view comName, std::string_view devicePath, int systemError);

}  // namespace platform::paths
