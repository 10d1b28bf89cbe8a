#pragma once
// Errors of the serial layer are values: a code that callers branch on and the
// errno of the call that failed, whose system text StatusText gives.
#include <string>
#include <utility>

namespace platform::serial {

enum class Code {
    Ok,
    // The device has no such facility (a pseudo-terminal has no modem lines,
    // no break and no error counters). Not an error: callers carry on.
    NotSupported,
    // Another holder has the port open.
    Busy,
    // The port is not open.
    NotOpen,
    // A value the device cannot take (data bits outside 5..8, baud rate 0).
    InvalidArgument,
    // Any other failure of a system call; see the errno.
    SystemError,
};

struct Status {
    Code code = Code::Ok;
    int error = 0;  // errno of the failing call, 0 when ok

    bool ok() const { return code == Code::Ok; }
    bool notSupported() const { return code == Code::NotSupported; }

    static Status success() { return {}; }
    // Classifies an errno from a system call: EBUSY is Busy, EINVAL is
    // InvalidArgument, EBADF is NotOpen, the rest SystemError.
    static Status fromErrno(int error);
    static Status notSupportedBy(int error);
    static Status busy();
    static Status notOpen();
    static Status invalidArgument();
};

// The system's text for the status's errno ("Device or resource busy",
// "Inappropriate ioctl for device", ...); "Success" when ok.
std::string StatusText(const Status& status);

// A value, or the status that explains why there is none.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status status) : status_(status) {}

    bool ok() const { return status_.ok(); }
    const Status& status() const { return status_; }
    const T& value() const { return value_; }
    T& value() { return value_; }

private:
    Status status_;
    T value_{};
};

}  // namespace platform::serial
