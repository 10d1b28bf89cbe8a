#pragma once
// Errors as values for the settings store and the layers built on it. A status
// carries a code that callers can test and a text that can be shown as it is;
// where a system call failed, the text ends with the system's own words.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform::settings {

enum class StatusCode {
    Ok,
    NotFound,      // no such key or value
    TypeMismatch,  // the value exists with another type
    InvalidName,   // a key or value name the store cannot hold
    InvalidValue,  // data the store cannot hold (a line break in a string)
    SystemError,   // a system call failed; systemError() tells which
};

class Status {
public:
    static Status Ok() { return Status(StatusCode::Ok, 0, {}); }
    static Status Error(StatusCode code, std::string text) { return Status(code, 0, std::move(text)); }
    // what: the failed step and its object, such as "cannot rename /a/b";
    // the text becomes what + ": " + the system's text of err.
    static Status System(int err, std::string_view what);

    bool ok() const { return code_ == StatusCode::Ok; }
    StatusCode code() const { return code_; }
    int systemError() const { return systemError_; }
    const std::string& text() const { return text_; }

private:
    Status(StatusCode code, int err, std::string text)
        : code_(code), systemError_(err), text_(std::move(text)) {}

    StatusCode code_;
    int systemError_;
    std::string text_;
};

// A value or the status that explains why there is none.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)), status_(Status::Ok()) {}
    Result(Status status) : status_(std::move(status)) {}

    bool ok() const { return value_.has_value(); }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    const T& operator*() const { return *value_; }
    T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    const Status& status() const { return status_; }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace platform::settings
