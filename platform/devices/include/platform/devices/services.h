#pragma once
// The service control manager's part that the analyzer uses for its kernel
// drivers. Services are keys below "SYSTEM\CurrentControlSet\Services" of
// the machine hive, with the values a service keeps ("DisplayName", "Type",
// "Start", "ErrorControl", "ImagePath"). Starting a kernel service starts its
// driver host: the program of the service's name in the drivers folder, as a
// background process of this user; its process id is recorded in the runtime
// folder (which the system empties at every start), and a stop ends that
// process only, after checking that the id still belongs to the program.
// The recorded id and the host's log are the service's own files: only plain
// files of this user's, never followed through a link. Links a host
// published in the runtime folder (published_link.h) whose host has ended
// are removed at every start and stop.
#include "platform/clock/clock.h"
#include "platform/settings/store.h"
#include "platform/status/status.h"

#include <chrono>
#include <string>
#include <sys/types.h>

namespace platform::devices {

inline constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services";

inline constexpr std::uint32_t SERVICE_KERNEL_DRIVER = 1;
inline constexpr std::uint32_t SERVICE_AUTO_START = 2;
inline constexpr std::uint32_t SERVICE_ERROR_NORMAL = 1;

struct ServiceConfig {
    std::string name;
    std::string displayName;
    std::uint32_t type = SERVICE_KERNEL_DRIVER;
    std::uint32_t start = SERVICE_AUTO_START;
    std::uint32_t errorControl = SERVICE_ERROR_NORMAL;
    std::string imagePath;
};

enum class ServiceState { Stopped, Running };

class ServiceManager {
public:
    // driversFolder holds the driver hosts, runtimeFolder the recorded
    // process ids; the clock bounds the waits for a host to start and end.
    ServiceManager(settings::Store& store, std::string driversFolder, std::string runtimeFolder,
                   Clock& clock);

    // EEXIST when the service is there already.
    Status Create(const ServiceConfig& config);
    // NotFound when there is no such service. Starting a running service
    // answers Busy. Waits, up to startLimit, until the host has made its
    // control socket <runtime folder>/<control name>, when one is given.
    // The host writes its output and errors to <runtime folder>/<name>.log;
    // the host is not started when the folder is not this user's own or the
    // log or the pid file is not a plain file of this user's. A host that
    // cannot be recorded, ends at its start or does not answer within
    // startLimit is ended: a start that fails leaves no host running.
    Status Start(const std::string& name, const std::string& controlName = {});
    // Ends the host and waits, up to stopLimit, for it to end (the monitor's
    // host hangs up the programs that still hold one of its ports). NotOpen
    // when it was not running; TimedOut, naming the process, when it still
    // runs; the refusal when the pid file cannot be read.
    Status Stop(const std::string& name);
    Status Delete(const std::string& name);
    // NotFound when the service is not installed.
    Result<ServiceState> Query(const std::string& name);

    std::chrono::milliseconds startLimit{10000};
    std::chrono::milliseconds stopLimit{30000};

private:
    std::string PidFile(const std::string& name) const;
    // The recorded host of the service while it still runs, else -1; why
    // when the pid file is there but not a plain file of this user's.
    Result<pid_t> RunningPid(const std::string& name) const;
    // Whether pid is alive and runs the service's own program.
    bool IsHost(pid_t pid, const std::string& name) const;
    // Removes the links in the runtime folder that lead through a process
    // which no longer runs a host of the service's program name.
    void RemoveLinksOfEndedHosts(const std::string& name) const;
    // Whether pid ended within limit.
    bool WaitForEnd(pid_t pid, std::chrono::milliseconds limit) const;

    settings::Store& store_;
    std::string driversFolder_;
    std::string runtimeFolder_;
    Clock& clock_;
};

}  // namespace platform::devices
