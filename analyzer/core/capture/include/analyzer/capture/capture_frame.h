#pragma once
// What the capture engine asks of the main frame that hosts it.
#include "platform/serial/port.h"

#include <cstdint>
#include <string>
#include <vector>

namespace analyzer {

class CTrzDoc;

class CaptureFrame {
public:
    virtual ~CaptureFrame() = default;

    // A line in the Status/Error list; highlight makes its tab blink until
    // shown. Called from the worker threads too: the frame brings the line
    // to its own thread.
    virtual void ReportError(const std::string& text, bool highlight) = 0;

    // The document of the active view, or none.
    virtual CTrzDoc* GetActiveCaptureDoc() = 0;
    // File > New; none when no document could be made.
    virtual CTrzDoc* NewCaptureDoc() = 0;
    virtual void UpdateCaptureViews(CTrzDoc& document, int hint) = 0;

    // The message selected in the send tree.
    virtual std::vector<std::uint8_t> SelectedSendData() = 0;

    // The connection or the port lines changed: the communication list,
    // the Control pane and the serial status bar show them again.
    virtual void RefreshConnectionViews() = 0;
    virtual void RefreshControlPane() = 0;
    // The serial status bar's lamps and counts.
    virtual void ShowModemStatus(const platform::serial::ModemLines& lines) = 0;
    virtual void ShowQueueCounts(const platform::serial::QueueCounts& counts) = 0;
};

// The inline filter while one is bound: it sees what the user sends and
// what the line brings instead of the line and the document.
class InlineFilterSink {
public:
    virtual ~InlineFilterSink() = default;
    virtual void TrzToDllSendData(const std::uint8_t* bytes, std::uint32_t length) = 0;
    virtual void TrzToDllReciveData(const std::uint8_t* bytes, std::uint32_t length) = 0;
    virtual void TrzToDllMonitorData(const std::uint8_t* bytes, std::uint32_t length, std::uint8_t attribute,
                                     std::uint32_t timeLow, std::uint32_t timeHigh) = 0;
};

// A monitor driver while monitoring runs: reads its records and decodes
// them into the capture document.
class MonitorSource {
public:
    virtual ~MonitorSource() = default;
    // Bytes read into buffer; false with the system's error number when the
    // driver cannot be read.
    virtual bool Read(std::vector<std::uint8_t>& buffer, std::size_t& length, int& error) = 0;
    virtual void Decode(const std::uint8_t* bytes, std::size_t length) = 0;
};

}  // namespace analyzer
