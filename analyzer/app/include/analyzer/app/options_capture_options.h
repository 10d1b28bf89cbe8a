/*
 * Adapts the program's options to the capture engine's CaptureOptions interface; every override
 * reads from the referenced options object, which must outlive the adapter.
 */
#pragma once
// The capture engine's options as the program's options give them.
#include "analyzer/capture/capture_options.h"
#include "analyzer/options/options.h"

namespace analyzer {

class COptionsCaptureOptions : public CaptureOptions {
public:
    explicit COptionsCaptureOptions(const COptions& options) : options_(options) {}
    int ConnectionType() const override;
    std::string PortName() const override;
    SerialPortOptions SerialPort() const override;
    int MonitorForm() const override;
    EthernetSettings Ethernet() const override;
    std::string SecondPortName() const override;
    bool Timestamps() const override;

private:
    // Only a reference, so the values are read when asked for.
    const COptions& options_;
};

}  // namespace analyzer
