#pragma once
// The ports the "Port" option offers in the serial mode: each COM name whose
// device (through the COM map) opens now. The monitor drivers are reported
// closed: watching ports through them is the monitor control's to answer.
#include "analyzer/options/options_environment.h"

namespace analyzer {

class SerialPortProbe : public PortProbe {
public:
    bool CanOpenSerialPort(int com) override;
    bool IsTrzmonOpen() override { return false; }
    bool IsTrqmonOpen() override { return false; }
    bool ProbeTrzmonPort(int) override { return false; }
    bool ProbeTrqmonIndex(int) override { return false; }
    std::optional<int> ComNumberOfIndex(int) override { return std::nullopt; }
};

}  // namespace analyzer
