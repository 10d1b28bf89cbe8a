#include "dvq/transport/serial_link.h"

#include "dvq/transport/frame_start.h"

#include "platform/paths/com_map.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace dvq::link {

namespace {
using std::chrono::milliseconds;

// A read waits at most this long for its first byte, so that the end of the
// thread and a closed port are seen at once.
constexpr milliseconds kFatiaLeitura{50};
// What one read takes of what has arrived; the rest comes with the next.
constexpr std::size_t kBlocoLeitura = 256;
// The controller is not ready for a configuration command right after the
// previous exchange.
constexpr milliseconds kPausaConfiguracao{500};

// The far end is gone (a pseudo-terminal whose controller end closed; the
// port reports an end of file as EIO): the descriptor will never carry a byte
// again, however often it is tried.
bool Desligou(const platform::Status& status)
{
    const int erro = status.systemError();
    return erro == EIO || erro == ENXIO;
}
}  // namespace

SerialLink::SerialLink(platform::serial::Port& port, platform::Clock& clock, LinkTrace& trace, Stopping stopping)
    : port_(port), clock_(clock), trace_(trace), stopping_(std::move(stopping))
{
}

std::string SerialLink::Open(const std::string& comName)
{
    const auto path = platform::paths::ComDevicePath(comName);
    if (!path.ok())
        return platform::StatusText(path.status());
    const auto opened = port_.open(*path);
    if (!opened.ok())
        return platform::paths::PortOpenFailureText(comName, *path, opened.systemError());

    platform::serial::Settings line;  // 9600 8N1, no flow control
    if (const auto applied = port_.applySettings(line); !applied.ok() && !applied.notSupported()) {
        port_.close();
        return platform::StatusText(applied);
    }
    // The controller's line driver is powered from DTR; RTS stays low because
    // no flow control is used. A pseudo-terminal has neither line.
    port_.setDtr(true);
    port_.setRts(false);
    return {};
}

void SerialLink::Close()
{
    if (port_.isOpen())
        port_.close();
    caiu_ = false;
}

bool SerialLink::TakeHangUp()
{
    return caiu_.exchange(false);
}

void SerialLink::NoteFailure(const platform::Status& status)
{
    if (status.ok() || !Desligou(status) || !port_.isOpen())
        return;
    port_.close();
    caiu_ = true;
}

bool SerialLink::IsOpen() const
{
    return port_.isOpen();
}

bool SerialLink::Send(const std::string& command)
{
    port_.purge(platform::serial::Purge::Both);
    std::vector<std::uint8_t> bytes(command.begin(), command.end());
    const auto written = port_.write(bytes);
    NoteFailure(written.status);
    // The next exchange purges the port; on a real port that also drops what
    // the kernel has not sent yet, such as a command that waits for no reply.
    if (port_.isOpen())
        port_.drain();
    return written.count == bytes.size();
}

std::string SerialLink::Receive(platform::Clock::Tick deadline)
{
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - clock_.Now());
    const auto first = port_.readByte(std::clamp(left, milliseconds(0), kFatiaLeitura));
    if (!first.ok())
        NoteFailure(first.status());
    if (!first.ok() || !first.value())
        return {};
    std::array<std::uint8_t, kBlocoLeitura> rest;
    const auto more = port_.readAvailable(rest);
    NoteFailure(more.status);
    std::string bytes(1, static_cast<char>(*first.value()));
    bytes.append(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(more.count));
    return bytes;
}

std::string SerialLink::WriteSerial(const std::string& command, std::uint32_t timeoutMs)
{
    trace_.Method("WriteSerial  (Comando):" + command);
    Send(command);
    const auto deadline = clock_.Now() + milliseconds(timeoutMs);
    std::string buffer;
    bool whole = false;
    // The read after the time-out still takes what is already there: a reply
    // that came in time is not lost because this thread got the processor
    // late.
    for (bool inTime = true; inTime && !whole && !stopping_() && port_.isOpen();) {
        inTime = clock_.Now() < deadline;
        const std::string bytes = Receive(deadline);
        for (const char c : bytes) {
            if (c == '(') {
                buffer.assign(1, '(');
            } else if (!buffer.empty()) {
                buffer.push_back(c);
                if (c == ')') {
                    whole = true;
                    break;
                }
            }
        }
    }
    trace_.Method("WriteSerial (Resposta):" + buffer);
    return buffer;
}

std::string SerialLink::WriteConfigSerial(const std::string& command, std::uint32_t timeoutMs, const LineSink& sink)
{
    clock_.Sleep(kPausaConfiguracao);
    if (!Send(command))
        return {};
    const auto deadline = clock_.Now() + milliseconds(timeoutMs);
    std::string buffer;
    while (clock_.Now() < deadline && !stopping_()) {
        if (!port_.isOpen()) {
            clock_.Sleep(std::min(kFatiaLeitura, std::chrono::duration_cast<milliseconds>(deadline - clock_.Now())));
            continue;
        }
        for (const char c : Receive(deadline)) {
            buffer += c;
            if (c == ')') {
                const std::string frame = FromFrameStart(buffer);
                if (!frame.empty() && sink)
                    sink(frame);
                buffer.clear();
            }
        }
    }
    return buffer;
}

}  // namespace dvq::link
