// trzmon: the host process of the serial port monitor driver. It puts the
// serial ports of the COM map under the driver, publishes a pseudo-terminal
// for each port the driver attached, serves the control device and, on
// SIGTERM or SIGINT, hangs up the programs that still hold a port, lets the
// readers take what was recorded up to then and unloads the driver.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "control_server.h"
#include "driver/monitor_protocol.h"
#include "driver/trzmon.h"
#include "platform/devices/device.h"
#include "platform/nt/io_manager.h"
#include "platform/paths/com_map.h"
#include "platform/status/status.h"
#include "published_port.h"
#include "termios_serial_ports.h"

namespace {

// The folder of the control socket and the published ports: the user's
// alone, never a link planted by someone else.
bool prepareFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "trzmon: %s\n", platform::StatusText(platform::Status::System(errno, folder)).c_str());
        return false;
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        std::fprintf(stderr, "trzmon: %s is not a folder of this user\n", folder.c_str());
        return false;
    }
    return ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

int main()
{
    // Started by the service, the host's output is a log file: each line goes
    // out whole and at once, in order with those on stderr, and is there for
    // whoever reads the log as soon as the host has said it.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The signals are taken by sigwait below, never by a handler in
    // another thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::string folder = platform::devices::RuntimeFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "trzmon: XDG_RUNTIME_DIR is not set\n");
        return 1;
    }
    if (!prepareFolder(folder))
        return 1;
    // The driver's debug prints are for a kernel debugger, which the host
    // has not: they stay off the user's terminal.
    nt::SetDebugPrintSink({});
    // Another host serving already keeps its ports and its socket: this one
    // ends before it touches anything of them.
    const std::string control = platform::devices::DeviceSocketPath("TrzMon");
    if (const int other = platform::devices::ServingProcess(control); other > 0) {
        std::fprintf(stderr, "trzmon: another host (process %d) already serves %s; this one ends\n", other,
                     control.c_str());
        return 1;
    }

    // A read of a real port waits until bytes come; the published port's
    // cleanup ends it when the program closes.
    trzmon_host::TermiosSerialPorts serial(std::nullopt);
    for (int n = 1; n <= static_cast<int>(trzmon::MONITOR_MAX_PORTS); ++n) {
        const std::string name = "COM" + std::to_string(n);
        const auto path = platform::paths::ComDevicePath(name);
        struct stat st {};
        if (path.ok() && ::stat(path->c_str(), &st) == 0)
            serial.addPort(n, *path);
    }

    nt::DRIVER_OBJECT* driver = nullptr;
    const nt::NTSTATUS status = nt::IoLoadDriver(trzmon::DriverEntry, "trzmon", &driver);
    if (!nt::NT_SUCCESS(status)) {
        std::fprintf(stderr, "trzmon: the driver did not load: %s\n", nt::StatusName(status).c_str());
        return 1;
    }

    std::vector<std::unique_ptr<trzmon_host::PublishedPort>> ports;
    for (int n = 1; n <= static_cast<int>(trzmon::MONITOR_MAX_PORTS); ++n) {
        if (!serial.isAttached(n))
            continue;
        auto port = std::make_unique<trzmon_host::PublishedPort>(n, folder + "/COM" + std::to_string(n));
        std::string error;
        if (port->start(&error)) {
            std::printf("trzmon: COM%d published as %s/COM%d\n", n, folder.c_str(), n);
            ports.push_back(std::move(port));
        } else {
            std::fprintf(stderr, "trzmon: %s\n", error.c_str());
        }
    }

    trzmon_host::ControlServer server(platform::devices::DeviceSocketPath("TrzMon"), ::geteuid());
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "trzmon: %s\n", error.c_str());
        ports.clear();
        nt::IoUnloadDriver(driver);
        return 1;
    }
    std::printf("trzmon: control device %s\n", platform::devices::DeviceSocketPath("TrzMon").c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);

    // No reader can come any more, and the links go: nobody finds the host
    // once it has begun to stop. A program that still holds a published
    // port is hung up, as by a port whose device went away: waiting for it
    // would leave the host forwarding its traffic with nobody to watch it
    // and no link to find the port by, and the stop undone; once its port
    // is closed the driver unloads at once.
    server.stopAccepting();
    for (auto& port : ports) {
        port->unpublish();
        port->beginStop();
    }
    // A write to a line that takes no more would otherwise hold its port.
    serial.endWaits();
    ports.clear();
    // Every record is there now, what the ended writes did not send and the
    // closes included: the readers take the rest before their connections
    // end.
    server.drain();
    server.stop();
    nt::IoUnloadDriver(driver);
    return 0;
}
