#pragma once
// One status for every socket operation: what happened, and for a failure the
// system's own text (strerror for socket calls, gai_strerror for name
// look-ups), which the programs show as they stand.
#include <string>
#include <utility>

namespace platform::net {

class Status {
public:
    enum class Code {
        Ok,
        TimedOut,  // the time allowed passed; text "Connection timed out"
        Closed,    // the peer ended the connection (orderly close or reset)
        Failed,    // any other failure of the system call
    };

    Status() = default;
    static Status Ok() { return {}; }
    static Status TimedOut();
    // The peer closed in order; a reset carries its own system text.
    static Status PeerClosed();
    static Status PeerReset(int systemError);
    static Status FromErrno(int systemError);
    static Status FromResolver(int resolverError);

    Code code() const { return code_; }
    bool ok() const { return code_ == Code::Ok; }
    // The errno value behind the status, 0 when there is none.
    int systemError() const { return systemError_; }
    // "" for Ok.
    const std::string& text() const { return text_; }

private:
    Status(Code code, int systemError, std::string text)
        : code_(code), systemError_(systemError), text_(std::move(text))
    {
    }

    Code code_ = Code::Ok;
    int systemError_ = 0;
    std::string text_;
};

// A value with the status of the call that made it; value is meaningful only
// when status.ok().
template <class T>
struct Result {
    Status status;
    T value{};
};

}  // namespace platform::net
