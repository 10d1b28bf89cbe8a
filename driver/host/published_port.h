#pragma once
// A pseudo-terminal published in place of a real port, as a link
// <folder>/COM<n> to its slave side. What the program that opens it does
// becomes requests on "\??\COM<n>", which pass through the monitor's filter
// to the real port: its open and close, the bytes it writes, the baud rate
// and line control it sets, and the output stop and start (XOFF, XON) it
// asks for. Bytes the real port receives are read by requests too and
// handed to the program.
//
// A pseudo-terminal does not show a program's DTR, RTS or break; two
// settings calls that come before the port has woken for the first are seen
// as one.
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/nt/io_manager.h"
#include "platform/serial/settings.h"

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
    void run();
    // The pseudo-terminal, its settings and the link to it.
    bool openPseudoTerminal(std::string* error);
    void closePseudoTerminal();
    // The kernel's notices of opens and closes of the program's side, taken
    // by a thread of their own: it marks the port exclusive the moment one
    // comes, whatever the port's thread is doing, and hands them on in order.
    void startWatch();
    void stopWatch();
    void watchOpens();
    // Opens and closes handed on, taken in order.
    void takeOpensAndCloses();
    void opened();
    void closed();
    // Takes what the program left in the pseudo-terminal out of it at its
    // close, with the settings it left, before the next program may open.
    void takeRest();
    // Ends the thread that reads the line and writes to the program.
    void stopReader();
    // The device behind the port is gone: the program is hung up and a
    // fresh pseudo-terminal is published for the next open.
    void hangUp();
    // To the real line; a line whose device is gone takes nothing more.
    void forwardToLine(const char* data, std::size_t length);
    enum class Forwarded { Some, Nothing, ProgramClosed };
    Forwarded forwardFromProgram();
    // One read of the master in packet mode (at a close, of what was taken
    // out of it): its data goes to the line, an output stop or start becomes
    // XOFF or XON; what it was.
    enum class Packet { None, Data, Settings, Closed };
    Packet takePacket();
    // Looks at the settings (on opening, and now and then for a program
    // that gives no notice of changes) and applies those that changed.
    void forwardSettings();
    // The program set its settings: each such call is applied and recorded
    // whole, after the bytes written before it.
    void settingsChanged();
    // all: every setting, as a program's settings call gives them; else
    // only those that differ from the last.
    void recordSettings(const platform::serial::Settings& now, bool all);
    // Whether the program's settings calls wake the port (EXTPROC).
    bool changesNotified() const;
    // Readies the pseudo-terminal for the next program while no program has
    // it: the settings notice marked again, what the line sent that the last
    // one did not read dropped, the output held until the port has woken for
    // the next open.
    void readyForNextProgram();
    void releaseOutput();
    // At the open of a program whose output the port held: the status byte
    // of what it did meanwhile, with the settings then.
    void takeHeldNotice(std::optional<char>& status, std::optional<platform::serial::Settings>& settings);
    // The program's stop or start of its output, as a status byte tells it.
    void forwardFlow(char status);
    // Bytes or a settings call from the program's side while no program is
    // known to have it open.
    void takeUnannounced();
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
    // pseudo-terminal is published, through which the port is marked
    // exclusive while a program has it.
    int hold_ = -1;
    std::thread watch_;
    int watchStop_[2] = {-1, -1};
    std::mutex noticesMutex_;
    // Opens (true) and closes (false) in the order the kernel told them.
    std::deque<bool> notices_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    // Owned by the port's thread.
    bool programOpen_ = false;
    // Further programs in beside the one the port serves: one with the
    // superuser's rights, or one that opened in the same instant.
    int others_ = 0;
    // The port was opened for what came from a program before the kernel
    // told of its open; that notice, when it comes, is this program's.
    bool openedUnannounced_ = false;
    // Packets read from the master ahead of their turn (at a close: what the
    // program left in the pseudo-terminal) and, at a close, the settings it
    // left.
    bool closing_ = false;
    std::deque<std::string> rest_;
    std::optional<platform::serial::Settings> restSettings_;
    nt::FILE_OBJECT* file_ = nullptr;
    platform::serial::Settings settings_;
    bool notified_ = true;
    // The program's output held by the port (until it has woken for the
    // open, and since when where that was a close), and let go on, which the
    // next status byte tells as a start.
    bool outputHeld_ = false;
    std::optional<std::chrono::steady_clock::time_point> heldSince_;
    bool outputStartedByPort_ = false;
    std::thread reader_;
    std::atomic<bool> readerStop_{false};
    // Received bytes go to the program until it has closed the port.
    std::mutex toProgram_;
    bool programThere_ = false;
    // The line answered that its device is gone.
    std::atomic<bool> lineGone_{false};
};

}  // namespace trzmon_host
