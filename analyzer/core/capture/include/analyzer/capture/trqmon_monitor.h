#pragma once
// Monitoring through the replacement serial driver: "Type" 3 "Serial
// internal monitor" watches one port; "Type" 4 "Serial external monitor"
// listens on two ports of the computer to the two directions of a link
// between two units, found by a cable test. The load thread runs while it
// monitors; records carry time-stamp counts turned into Timestamps.
#include "analyzer/capture/capture_frame.h"
#include "analyzer/capture/capture_options.h"
#include "analyzer/capture/hog_thread.h"
#include "analyzer/capture/monitor_decoders.h"
#include "analyzer/capture/serial_source.h"
#include "platform/devices/device.h"

#include <functional>
#include <memory>

namespace analyzer {

class TrqMonMonitor final : public MonitorSource {
public:
    // The index of a COM number in the port map; 255 when it has none.
    using PortIndexer = std::function<int(int com)>;

    TrqMonMonitor(CaptureFrame& frame, const CaptureOptions& options, MonitorItemSink& sink, SerialSource& ports,
                  PortIndexer indexOf, HogThread* hog);

    // Starts monitoring the port(s) of "Port" (and "Port2"); false, with the
    // reason reported, when a port is not in the map, the two are the same,
    // a port cannot be opened, the user declines a missing cable, or the
    // driver refuses.
    bool Start();
    void Stop();
    bool IsMonitoring() const { return monitoring_; }
    void SetTscRate(std::uint64_t rate) { tscRate_ = rate; }
    bool PortSwap() const { return portSwap_; }

    bool Read(std::vector<std::uint8_t>& buffer, std::size_t& length, int& error) override;
    void Decode(const std::uint8_t* bytes, std::size_t length) override;

private:
    bool SelectPorts(std::uint8_t (&select)[4]);
    bool OpenExternalPorts();
    void ClosePorts();
    void StopHog();
    int IndexOf(const std::string& portName) const;

    CaptureFrame& frame_;
    const CaptureOptions& options_;
    MonitorItemSink& sink_;
    SerialSource& ports_;
    PortIndexer indexOf_;
    HogThread* hog_;
    platform::devices::Device device_;
    std::shared_ptr<platform::serial::Port> first_, second_;
    MonitorLineStates lines_;
    std::uint64_t tscRate_ = 0;
    Timestamp clockBase_ = 0;
    bool portSwap_ = false;
    bool monitoring_ = false;
};

}  // namespace analyzer
