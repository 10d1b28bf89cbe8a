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
    void opened();
    // The program's side held and marked exclusive while the program has
    // it; the kernel's notices of opens and closes; the hold given up.
    void holdForProgram();
    void countOpens();
    void releaseHold();
    void closed();
    // Ends the thread that reads the line and writes to the program.
    void stopReader();
    // The device behind the port is gone: the program is hung up and a
    // fresh pseudo-terminal is published for the next open.
    void hangUp();
    // To the real line; a line whose device is gone takes nothing more.
    void forwardToLine(const char* data, std::size_t length);
    enum class Forwarded { Some, Nothing, ProgramClosed };
    Forwarded forwardFromProgram();
    // One read of the master in packet mode: its data goes to the line, an
    // output stop or start becomes XOFF or XON; what it was.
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
    // Marks the pseudo-terminal for settings notices again while no program
    // has it.
    void renewNotice();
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
    // Opens of the pseudo-terminal's program side, told by the kernel: a
    // closed port sleeps until one comes.
    int opens_ = -1;
    // The port's own descriptor of the program's side, which keeps it
    // exclusive while a program has it open.
    int hold_ = -1;
    // Closes of the hold whose notices are still to come.
    int ownCloses_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    // Owned by the port's thread.
    bool programOpen_ = false;
    nt::FILE_OBJECT* file_ = nullptr;
    platform::serial::Settings settings_;
    bool notified_ = true;
    std::thread reader_;
    std::atomic<bool> readerStop_{false};
    // The line answered that its device is gone.
    std::atomic<bool> lineGone_{false};
};

}  // namespace trzmon_host
