#pragma once
// What the capture engine shares with the rest of the program; the
// application object holds one. The worker threads touch only the queues,
// the line-error accumulator and the connected flag.
#include "analyzer/capture/packet_queue.h"
#include "platform/serial/wake_event.h"

#include <atomic>
#include <cstdint>

namespace analyzer {

// Line errors as the port reports them, gathered until they are shown.
inline constexpr std::uint32_t CE_RXOVER = 0x01;    // input buffer overflow
inline constexpr std::uint32_t CE_OVERRUN = 0x02;
inline constexpr std::uint32_t CE_RXPARITY = 0x04;
inline constexpr std::uint32_t CE_FRAME = 0x08;
inline constexpr std::uint32_t CE_BREAK = 0x10;
inline constexpr std::uint32_t CE_TXFULL = 0x100;

struct CaptureState {
    CData receiveQueue;   // reader thread and socket → frame
    CData transmitQueue;  // frame and inline filter → writer thread
    // Set whenever something is queued for sending, so that an idle writer
    // sleeps until then.
    platform::serial::WakeEvent transmitReady;
    std::atomic<bool> connected{false};
    bool rts = false;
    bool dtr = false;
    bool xoff = false;
    bool breakOn = false;
    bool terminalMode = false;
    std::int32_t repeatTime = 1000;  // milliseconds, "Repeat time"
    // Both threads add bits and the frame's timer takes them away, each as
    // one atomic step.
    std::atomic<std::uint32_t> lineErrors{0};
    // A worker thread found the line gone; the window thread ends the
    // connection and says so once.
    std::atomic<bool> lineGone{false};

    // Queues bytes to be sent and wakes the writer.
    void QueueTransmit(const std::uint8_t* bytes, std::uint32_t length)
    {
        transmitQueue.Put(bytes, length, ATTR_SENT, 0, 0);
        transmitReady.signal();
    }
};

}  // namespace analyzer
