#pragma once
// What the options reach outside themselves: where they are stored, the
// serial ports and monitor drivers they list, the plug-ins they choose from,
// and the windows they tell. Each piece may be missing; the options then load
// nothing, list nothing, or tell nobody.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analyzer/common/app_state.h"

namespace analyzer {

// The values of the section "Settings" under the application key. Integer
// and string values are kept apart: a value of the other type reads as absent.
class OptionsStorage {
public:
    virtual ~OptionsStorage() = default;
    virtual std::optional<std::int32_t> ReadInt(const std::string& name) = 0;
    virtual std::optional<std::string> ReadString(const std::string& name) = 0;
    virtual void WriteInt(const std::string& name, std::int32_t value) = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
};

// The ports that the "Port" options offer.
class PortProbe {
public:
    virtual ~PortProbe() = default;
    // Whether COMn opens for reading and writing now (it is closed again).
    virtual bool CanOpenSerialPort(int com) = 0;
    virtual bool IsTrzmonOpen() = 0;
    virtual bool IsTrqmonOpen() = 0;
    // Whether the monitor driver can start watching port n (it is stopped again).
    virtual bool ProbeTrzmonPort(int port) = 0;
    // Whether the replacement driver can start watching port-table index n.
    virtual bool ProbeTrqmonIndex(int index) = 0;
    // The COM number of a port-table index (0-based), if it has one.
    virtual std::optional<int> ComNumberOfIndex(int index) = 0;
};

// The plug-in names the filter options choose from; each list starts with
// the "None" entry when there is anything to choose.
class FilterChoices {
public:
    virtual ~FilterChoices() = default;
    virtual std::vector<std::string> DecoderNames(int slot) = 0;  // slot 1..4
    virtual std::vector<std::string> InlineNames() = 0;
};

struct OptionsEnvironment {
    OptionsStorage* storage = nullptr;
    const SharedAppState* app = nullptr;
    PortProbe* ports = nullptr;
    FilterChoices* filters = nullptr;
    // A message box with an OK button.
    std::function<void(const std::string&)> showMessage;
    // "Type" was chosen by its text; the frame shows or hides its serial
    // status bar.
    std::function<void(int type)> typeChosen;
};

}  // namespace analyzer
