/*
 * Finds a driver's control socket under the user's runtime folder and talks to it. ServingProcess
 * asks the kernel which process listens there, and Device owns one connected socket, sending each
 * device control as a request frame and reading back the reply header and output bytes. A failed
 * or malformed exchange closes the socket, records why in status_ and answers kStatusPipeBroken.
 */
#include "platform/devices/device.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

#include "platform/devices/control_frame.h"

namespace platform::devices {

std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty variable gives an empty folder, which DeviceSocketPath passes on and Open
    // reports as not found.
    if (!runtime || !*runtime)
        return {};
    return std::string(runtime) + "/trz";
}

std::string DeviceSocketPath(std::string_view name)
{
    const std::string folder = RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + std::string(name);
}

int ServingProcess(const std::string& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL as well, hence >=.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int pid = -1;
    // SO_PEERCRED gives the credentials of the process that listens at the other end, read on a
    // connection used only for this and closed at once.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0)
            pid = peer.pid;
    }
    ::close(fd);
    return pid;
}

Device::~Device()
{
    Close();
}

// The moved-from Device is left with fd_ at -1, so its destructor closes nothing.
Device::Device(Device&& other) noexcept : fd_(std::exchange(other.fd_, -1)), status_(std::move(other.status_)) {}

Device& Device::operator=(Device&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        status_ = std::move(other.status_);
    }
    return *this;
}

Device Device::Open(std::string_view name)
{
    Device device;
    const std::string path = DeviceSocketPath(name);
    if (path.empty()) {
        device.status_ = Status::Error(StatusCode::NotFound, "XDG_RUNTIME_DIR is not set");
        return device;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        device.status_ = Status::Error(StatusCode::InvalidArgument, path + ": path too long");
        return device;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // errno is taken before close can change it; a failed socket() and a failed connect() both
        // land here.
        device.status_ = Status::System(errno, path);
        if (fd >= 0)
            ::close(fd);
        return device;
    }
    device.fd_ = fd;
    return device;
}

IoControlResult Device::DeviceIoControl(std::uint32_t code, const void* input, std::uint32_t inputLength,
                                        void* output, std::uint32_t outputLength)
{
    // A device that failed to open or lost its host answers as if the pipe broke, leaving status_
    // as it was.
    if (fd_ < 0)
        return {kStatusPipeBroken, 0};
    std::string request = EncodeRequestHeader({kMajorDeviceControl, code, inputLength, outputLength});
    // The input bytes follow the 16-byte header in the same buffer, so one WriteFully sends the
    // whole frame.
    if (inputLength)
        request.append(static_cast<const char*>(input), inputLength);
    unsigned char reply[kReplyHeaderSize];
    if (!WriteFully(fd_, request.data(), request.size()) || !ReadFully(fd_, reply, sizeof reply)) {
        status_ = Status::Error(StatusCode::Closed, "the device's host closed the connection");
        Close();
        return {kStatusPipeBroken, 0};
    }
    const ReplyHeader header = DecodeReplyHeader(reply);
    const IoControlResult result{header.status, header.information};
    // The host never sends more than was asked; a reply that claims more
    // would overrun the caller's buffer.
    if (result.information > outputLength || !ReadFully(fd_, output, result.information)) {
        status_ = Status::Error(StatusCode::InvalidValue, "malformed reply from the device's host");
        Close();
        return {kStatusPipeBroken, 0};
    }
    return result;
}

void Device::Close()
{
    // Resetting fd_ lets Close run again harmlessly, as the destructor and move assignment do.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

}  // namespace platform::devices
