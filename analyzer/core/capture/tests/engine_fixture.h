/*
 * Test fixture for the capture engine. FakeFrame records everything the engine tells the user
 * interface (reports, view updates, modem lines, queue counts) and creates documents on demand.
 * FakeOptions serves plain public fields as the connection options. EngineFixture wires these
 * together with CaptureState, manual timers, a manual clock, scripted dialogs and posted messages
 * into one CaptureEngine. The engine's threads post messages, and pumpUntil delivers them on the
 * test thread, rechecking a condition until it holds or the limit passes.
 */
#pragma once
// A capture engine on a fake frame, fake options and manual timers; the
// port is whatever the test's factory makes.
#include "analyzer/capture/capture_engine.h"
#include "analyzer/document/trz_doc.h"
#include "platform/mfc/scripted_dialogs.h"
#include "platform/paths/com_map.h"
#include "platform/serial/fake_port.h"
#include "testing/pty_pair.h"

#include <mutex>

#include "../../document/tests/fixed_store_options.h"

namespace analyzer::testing {

// Only the reports are guarded by a mutex, so reports() can be read while port threads call
// ReportError. The other fields are plain and are read by the test.
class FakeFrame : public CaptureFrame {
public:
    explicit FakeFrame(const StoreOptions& options) : options_(options) {}

    void ReportError(const std::string& text, bool) override
    {
        std::lock_guard lock(mutex_);
        reports_.push_back(text);
    }
    CTrzDoc* GetActiveCaptureDoc() override { return active; }
    // Each new document becomes the active one. `docs` owns them all, so pointers handed to the
    // engine stay valid for the fixture's life.
    CTrzDoc* NewCaptureDoc() override
    {
        docs.push_back(std::make_unique<CTrzDoc>(options_, flags, progress_));
        active = docs.back().get();
        return active;
    }
    void UpdateCaptureViews(CTrzDoc&, int hint) override { updates.push_back(hint); }
    std::vector<std::uint8_t> SelectedSendData() override { return selected; }
    void RefreshConnectionViews() override { ++connectionRefreshes; }
    void RefreshControlPane() override { ++controlRefreshes; }
    void ShowModemStatus(const platform::serial::ModemLines& lines) override { modem.push_back(lines); }
    void ShowQueueCounts(const platform::serial::QueueCounts& c) override { counts.push_back(c); }

    // Returns a copy taken under the lock, so the caller never reads the vector while another
    // thread appends to it.
    std::vector<std::string> reports() const
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }

    DocumentFlags flags;
    CTrzDoc* active = nullptr;
    std::vector<std::unique_ptr<CTrzDoc>> docs;
    std::vector<int> updates;
    std::vector<std::uint8_t> selected;
    int connectionRefreshes = 0;
    int controlRefreshes = 0;
    std::vector<platform::serial::ModemLines> modem;
    std::vector<platform::serial::QueueCounts> counts;

private:
    // A reference, so the StoreOptions must outlive the frame; the fixture declares storeOptions
    // before frame for that reason.
    const StoreOptions& options_;
    trz::plugins::NoProgress progress_;
    mutable std::mutex mutex_;
    std::vector<std::string> reports_;
};

class FakeOptions : public CaptureOptions {
public:
    int ConnectionType() const override { return type; }
    std::string PortName() const override { return port; }
    SerialPortOptions SerialPort() const override { return serial; }
    int MonitorForm() const override { return monitor; }
    EthernetSettings Ethernet() const override { return ethernet; }
    std::string SecondPortName() const override { return port2; }
    bool Timestamps() const override { return timestamps; }

    int type = TYPE_SERIAL;
    std::string port2 = "COM6";
    bool timestamps = false;
    int monitor = 0;
    std::string port = "COM5";
    SerialPortOptions serial;
    EthernetSettings ethernet;
};

// Copies every byte of the document from offset 0, together with the matching attributes; the
// attributes are returned only when a pointer is given.
inline std::vector<std::uint8_t> DocumentBytes(const CTrzDoc& doc, std::vector<DataAttr>* attributes = nullptr)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(doc.GetData().GetCount()));
    std::vector<DataAttr> attrs(bytes.size());
    doc.GetData().CopyDataAndAttrs(0, bytes.data(), attrs.data(), static_cast<std::int32_t>(bytes.size()));
    if (attributes)
        *attributes = attrs;
    return bytes;
}

// The name-to-device lambda resolves a port name through ComDevicePath and returns false, leaving
// the device unset, when that fails. Every object passed by reference is declared before `engine`,
// so each exists when the engine is constructed.
struct EngineFixture {
    // The engine's clock is `clock` unless `engineClock` is given.
    explicit EngineFixture(CaptureEngine::PortFactory factory,
                           std::chrono::milliseconds stopLimit = std::chrono::milliseconds(5000),
                           SocketWatcher* watcher = nullptr, TrqMonMonitor::PortIndexer portIndexOf = {},
                           platform::Clock* engineClock = nullptr)
        : engine({state, frame, options, messages, timers, std::move(factory),
                  [](const std::string& name, std::string& device) {
                      auto path = platform::paths::ComDevicePath(name);
                      if (!path.ok())
                          return false;
                      device = path.value();
                      return true;
                  },
                  engineClock ? *engineClock : clock, stopLimit, watcher, std::chrono::milliseconds(5000),
                  std::move(portIndexOf)})
    {
    }

    // The user-interface thread's turn, until cond holds.
    template <class Cond>
    bool pumpUntil(Cond cond, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        // Pumps the posted messages before each check, so the condition sees the effect of
        // everything the engine's threads have posted so far.
        return testing_support::waitFor(
            [&] {
                messages.Pump();
                return cond();
            },
            limit);
    }

    // Declared before `frame` because the frame keeps a reference to it for every document it
    // makes.
    FixedStoreOptions storeOptions;
    CaptureState state;
    FakeFrame frame{storeOptions};
    FakeOptions options;
    platform::mfc::ManualTimers timers;
    platform::ManualClock clock;
    platform::mfc::ScriptedDialogs dialogs;
    // The message handler reaches the engine through this pointer; it stays null until `attached`
    // sets it.
    CaptureEngine* self = nullptr;
    platform::mfc::PostedMessages messages{[this](const platform::mfc::Message& m) { self->OnMessage(m); }};
    CaptureEngine engine;
    // The comma expression stores &engine in `self` as a side effect. Because this member is
    // declared last, that happens only after the engine is fully constructed.
    bool attached = (self = &engine, true);
};

}  // namespace analyzer::testing
