#pragma once
// A pseudo-terminal published in place of a real port, as a link
// <folder>/COM<n> to its slave side. What the program that opens it does
// becomes requests on "\??\COM<n>", which pass through the monitor's filter
// to the real port: its open and close, the bytes it writes, the baud rate,
// line control and flow control it sets, and the output stop and start
// (XOFF, XON) it asks for. Bytes the real port receives are read by requests too and
// handed to the program.
//
// A pseudo-terminal does not show a program's DTR, RTS or break; two
// settings calls that come before the port has woken for the first are seen
// as one. What it does for the programs is the table of program_states.h.
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/nt/io_manager.h"
#include "platform/serial/settings.h"
#include "program_states.h"

namespace trzmon_host {

class PublishedPort {
public:
    PublishedPort(int com, std::string linkPath);
    ~PublishedPort();
    PublishedPort(const PublishedPort&) = delete;
    PublishedPort& operator=(const PublishedPort&) = delete;

    bool start(std::string* error);
    // Removes the link; a program that has the port open keeps it.
    void unpublish();
    // The host stops: nothing more goes to the line, and the port's thread
    // is told to end (stop() waits for it).
    void beginStop();
    // Closes the port for a program that still holds it and ends the threads.
    void stop();

private:
    // What one read of the master in packet mode gave: the program's bytes,
    // or a status byte (an output stop or start, a settings call), with the
    // settings read at once after a settings call's.
    struct Packet {
        char status = 0;
        std::string bytes;
        std::optional<platform::serial::Settings> settings;
    };
    // An open or close of the program's side, told by the kernel, as the
    // port's thread takes it; at the last close, what the program left.
    struct Notice {
        explicit Notice(PortEvent e) : event(e) {}
        PortEvent event;
        std::deque<Packet> left;
        std::optional<platform::serial::Settings> settingsLeft;
        // A program opened the port before what this one left had been
        // taken: its first bytes or settings call may be among them.
        bool nextCameTooSoon = false;
    };

    void run();
    // The pseudo-terminal, its settings and the link to it.
    bool openPseudoTerminal(std::string* error);
    void closePseudoTerminal();
    // The kernel's notices of opens and closes of the program's side are
    // taken, with sideMutex_ held, by whichever thread comes first: the
    // watch, woken by them, or the port's thread before it reads the
    // master. So every byte read from the master is read after the open of
    // the program that wrote it was taken, and at the last close what the
    // program left is taken before any later open is.
    void startWatch();
    void stopWatch();
    void watchOpens();
    void takeNoticesLocked();
    // Whether a process other than the host has the program's side open:
    // where the kernel may have told two closes as one.
    bool sideHeldByOthers() const;
    // What the row of an event says to do at its notice (kAtTheNotice);
    // nextIn: a program has opened the port since.
    void readyAtTheNoticeLocked(std::uint32_t actions, Notice& notice, bool nextIn);
    // Steps through the notices taken so far, in order.
    void stepThroughNotices();
    // Looks up the row of the event, does what it says and moves on to its state.
    void step(PortEvent event, Packet* packet = nullptr, Notice* notice = nullptr);
    // The next packet of the program: from what it left, while that is being
    // forwarded, else from the master; none when the master has none now or
    // a notice has to be stepped through first.
    std::optional<Packet> nextPacket();
    std::optional<Packet> readPacketLocked();
    void stepPacket(Packet& packet);
    void opened();
    // The settings of a program that switched their notice off before the
    // host woke for its open.
    void lookAtTheOpen();
    void closed();
    void forwardWhatIsLeft(Notice& notice);
    // Ends the thread that reads the line and writes to the program.
    void stopReader();
    // The device behind the port is gone: the program is hung up and a
    // fresh pseudo-terminal is published for the next open.
    void hangUp();
    // To the real line; a line whose device is gone takes nothing more.
    void forwardToLine(const char* data, std::size_t length);
    // A settings call: the bytes waiting behind its notice go out first
    // (the notice overtakes them; they were written before the call), then
    // it is applied and recorded whole, as the program's call gives them
    // all. A further call seen meanwhile is taken the same way.
    void applySettings(Packet notice);
    // Looks at the settings (a program that gives no notice of changes)
    // and applies those that changed.
    void lookAtSettings();
    // all: every setting, as a program's settings call gives them; else
    // only those that differ from the last. Flow control goes to the line
    // where it differs from what the line has (not recorded).
    void recordSettings(const platform::serial::Settings& now, bool all);
    void giveFlowControl(const platform::serial::Settings& now);
    // Whether the program's settings calls wake the port (EXTPROC).
    bool changesNotified() const;
    // Waits until the real line has sent what was written to it.
    void flushLine();
    void readLoop();
    void writeToProgram(const char* data, std::size_t length);
    void deviceControl(nt::ULONG code, const void* input, nt::ULONG length);

    int com_;
    std::string linkPath_;
    std::string deviceName_;
    std::string slavePath_;
    int master_ = -1;
    int wake_[2] = {-1, -1};
    // Opens and closes of the pseudo-terminal's program side, told by the
    // kernel: a closed port sleeps until one comes.
    int opens_ = -1;
    // The port's own descriptor of the program's side, held as long as the
    // pseudo-terminal is published (opened before the watch, so that every
    // notice is a program's), through which what a program's close leaves
    // is undone before the next one.
    int hold_ = -1;
    std::thread watch_;
    int watchStop_[2] = {-1, -1};
    std::mutex sideMutex_;
    // Programs that have the program's side open, as the kernel told.
    int programs_ = 0;
    // Closes already taken as the last: a close that left nobody holding
    // the side ended the port for the programs counted beside it, whose own
    // close notices may still follow (the kernel tells a close only after
    // the descriptor is gone).
    int closesTakenAhead_ = 0;
    std::deque<Notice> notices_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    // Owned by the port's thread.
    PortState state_ = PortState::Closed;
    // What a closed program left, while it is being forwarded.
    std::deque<Packet>* forwarding_ = nullptr;
    nt::FILE_OBJECT* file_ = nullptr;
    platform::serial::Settings settings_;
    // The flow control the line was last given, since it was opened.
    std::optional<platform::serial::Settings> lineFlow_;
    bool notified_ = true;
    // The program stopped its output: its bytes wait here until it starts
    // it again.
    bool outputStopped_ = false;
    std::string heldForLine_;
    std::thread reader_;
    std::atomic<bool> readerStop_{false};
    // Received bytes go to the program until it has closed the port.
    std::mutex toProgram_;
    bool programThere_ = false;
    // The line answered that its device is gone.
    std::atomic<bool> lineGone_{false};
};

}  // namespace trzmon_host
