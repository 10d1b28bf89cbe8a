#pragma once
// Errors are values in one space for every layer: a code that callers branch
// on, the errno of the system call that failed, and the words that name what
// failed. StatusText turns any status into the text the programs show. No Qt.
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

enum class StatusCode {
    Ok,
    // The device has no such facility (a pseudo-terminal has no modem lines,
    // no break and no error counters). Not an error: callers carry on.
    NotSupported,
    // Another holder has the device open (EBUSY).
    Busy,
    // The port or socket is not open (EBADF).
    NotOpen,
    // A value the call cannot take: data bits outside 5..8, a malformed
    // address (EINVAL).
    InvalidArgument,
    // The time allowed passed (ETIMEDOUT).
    TimedOut,
    // The peer ended the connection, in order or with a reset.
    Closed,
    // No such settings key or value.
    NotFound,
    // The settings value exists with another type.
    TypeMismatch,
    // A key or value name the settings store cannot hold.
    InvalidName,
    // Data the receiver cannot take: a line break in a settings string, a
    // malformed reply from a device's host.
    InvalidValue,
    // Any other failure; systemError() tells which system call error it was.
    SystemError,
};

class Status {
public:
    // Ok.
    Status() = default;
    // systemError: the errno behind the status, 0 when there is none.
    // message: what failed, in words; see StatusText.
    Status(StatusCode code, int systemError, std::string message = {})
        : code_(code), systemError_(systemError), message_(std::move(message))
    {
    }

    static Status Ok() { return {}; }
    // Classifies the errno of a failed call: EBUSY is Busy, EBADF NotOpen,
    // EINVAL InvalidArgument, ETIMEDOUT TimedOut, the rest SystemError; 0 is Ok.
    static Status FromErrno(int systemError);
    // The device refused a facility it does not have, with this errno.
    static Status NotSupportedBy(int systemError);
    static Status Busy() { return FromErrno(EBUSY); }
    static Status NotOpen() { return FromErrno(EBADF); }
    static Status InvalidArgument() { return FromErrno(EINVAL); }
    static Status TimedOut() { return FromErrno(ETIMEDOUT); }
    // The peer closed in order; a reset carries its own errno.
    static Status PeerClosed();
    static Status PeerReset(int systemError);
    // A failed name look-up (getaddrinfo's code), with the resolver's text.
    static Status FromResolver(int resolverError);
    // A failure the program itself found, with the whole text to show.
    static Status Error(StatusCode code, std::string text) { return {code, 0, std::move(text)}; }
    // A failed system call. what: the failed step and its object, such as
    // "cannot rename /a/b"; the text becomes what + ": " + the system's text.
    static Status System(int systemError, std::string_view what);

    StatusCode code() const { return code_; }
    bool ok() const { return code_ == StatusCode::Ok; }
    bool notSupported() const { return code_ == StatusCode::NotSupported; }
    int systemError() const { return systemError_; }
    const std::string& message() const { return message_; }

private:
    StatusCode code_ = StatusCode::Ok;
    int systemError_ = 0;
    std::string message_;
};

// The text of any status: the message, the system's text of its errno
// ("Device or resource busy", "Connection refused", ...), or both as
// "message: system text"; "" for Ok.
std::string StatusText(const Status& status);

// A value, or the status that explains why there is none. A failed result
// of a type that has a default value holds that value.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status status) : status_(std::move(status))
    {
        if constexpr (std::is_default_constructible_v<T>)
            value_.emplace();
    }

    bool ok() const { return status_.ok(); }
    const Status& status() const { return status_; }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    const T& operator*() const { return *value_; }
    T value_or(T fallback) const { return ok() ? *value_ : std::move(fallback); }

private:
    Status status_;
    std::optional<T> value_;
};

}  // namespace platform
