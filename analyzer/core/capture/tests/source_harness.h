#pragma once
// One capture source under test with the far end of its line, so that the
// contract tests run unchanged against every source and every kind of line
// it can sit on.
#include "analyzer/capture/capture_source.h"
#include "engine_fixture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace analyzer::testing {

using Bytes = std::vector<std::uint8_t>;

// What the engine gives a source, with the engine's part played by the test:
// each WM_COMM_DATA empties the receive queue into `received`.
struct SourceBench {
    CaptureSourceContext context() { return {state, frame, options, messages}; }

    // The user-interface thread's turn, until cond holds.
    template <class Cond>
    bool pumpUntil(Cond cond, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return testing_support::waitFor(
            [&] {
                if (turn)
                    turn();
                messages.Pump();
                return cond();
            },
            limit);
    }

    // What the user sends, in the pieces the engine queues.
    void queueForSending(const Bytes& bytes)
    {
        for (std::size_t at = 0; at < bytes.size(); at += kTransmitPieceSize) {
            const auto length = static_cast<std::uint32_t>(std::min(kTransmitPieceSize, bytes.size() - at));
            state.QueueTransmit(bytes.data() + at, length);
        }
    }

    // A source whose sockets the user-interface thread watches moves
    // bytes only in the thread's turns.
    std::function<void()> turn;
    FixedStoreOptions storeOptions;
    CaptureState state;
    FakeFrame frame{storeOptions};
    FakeOptions options;
    Bytes received;
    std::vector<DataAttr> attributes;
    std::size_t announcements = 0;
    platform::mfc::PostedMessages messages{[this](const platform::mfc::Message& m) {
        if (m.id != WM_COMM_DATA)
            return;
        ++announcements;
        Bytes buffer(kReceiveBufferSize);
        for (;;) {
            std::uint32_t length = 0;
            DataAttr attribute = 0;
            Timestamp time = 0;
            state.receiveQueue.Get(buffer.data(), kReceiveBufferSize, length, attribute, time);
            if (length == 0)
                return;
            received.insert(received.end(), buffer.begin(), buffer.begin() + length);
            attributes.insert(attributes.end(), length, attribute);
        }
    }};
};

class SourceHarness {
public:
    virtual ~SourceHarness() = default;
    virtual bool ready() const = 0;
    // The options the source will read, for the harness to name its line
    // in; kept by the caller for the harness's lifetime.
    virtual void useOptions(FakeOptions&) {}
    // One turn of the user-interface thread for a source that works there.
    virtual void turn() {}
    // A new source on the harness's line, not yet open; the options name
    // that line as they are.
    virtual std::unique_ptr<CaptureSource> makeSource(CaptureSourceContext context) = 0;
    // Someone else takes the line: an open fails while they hold it.
    virtual void occupyLine() = 0;
    // Nobody holds the line: it may be opened again.
    virtual bool lineFree() = 0;
    virtual bool peerSend(const Bytes& bytes) = 0;
    // What the far end has received so far, waiting (generously) for `n` bytes.
    virtual Bytes peerReceive(std::size_t n) = 0;
};

// The serial source on the fake port, on an injected clock.
std::unique_ptr<SourceHarness> MakeFakeSerialHarness();
// The serial source on one end of a pseudo-terminal pair.
std::unique_ptr<SourceHarness> MakePtySerialHarness();
// The TCP/UDP link as a TCP client of a loopback listener.
std::unique_ptr<SourceHarness> MakeEthernetClientHarness();

}  // namespace analyzer::testing
