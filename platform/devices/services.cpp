#include "platform/devices/services.h"

#include "platform/devices/device.h"
#include "platform/files/read_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::devices {

namespace {

constexpr std::chrono::milliseconds kWaitStep{10};

std::string ServiceKey(const std::string& name)
{
    return std::string(kServicesKey) + "\\" + name;
}

std::string CanonicalPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A process that has ended but is not yet reaped counts as ended.
bool Alive(pid_t pid)
{
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH))
        return false;
    const auto text = files::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (!text.ok())
        return false;
    std::istringstream stat(text.value());
    std::string pidText, name, state;
    if (!(stat >> pidText >> name >> state))
        return false;
    return state != "Z" && state != "X";
}

// What stands at a path that is not what it should be, in a user's words.
std::string KindOf(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return "a symbolic link";
    if (S_ISFIFO(st.st_mode))
        return "a pipe (FIFO)";
    if (S_ISDIR(st.st_mode))
        return "a folder";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "a device";
    return "a plain file";
}

// Why what stands at path is not the user's own of the kind wanted; empty
// when it is.
std::string Refusal(const std::string& path, const struct stat& st, bool (*isKind)(mode_t), const char* wanted)
{
    if (!isKind(st.st_mode))
        return path + " is " + KindOf(st) + ", not " + wanted + " of this user";
    if (st.st_uid != ::geteuid())
        return path + " belongs to another user (uid " + std::to_string(st.st_uid) + "), not to this one";
    return {};
}

bool IsFolder(mode_t mode)
{
    return S_ISDIR(mode);
}

bool IsPlainFile(mode_t mode)
{
    return S_ISREG(mode);
}

// The runtime folder as the host itself takes it: the user's alone (0700),
// never a link or a folder planted by someone else.
Status PrepareFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return Status::System(errno, folder);
    if (const std::string refused = Refusal(folder, st, IsFolder, "a folder"); !refused.empty())
        return Status::Error(StatusCode::SystemError, refused);
    if (::chmod(folder.c_str(), 0700) != 0)
        return Status::System(errno, folder);
    return Status::Ok();
}

// The host's log, appended to: only a plain file of this user's, so that
// nobody else reads what the host says and a pipe or device placed there
// cannot hold the caller in its open. What stands there instead is named.
Result<int> OpenLog(const std::string& log)
{
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (fd < 0) {
        const int openError = errno;
        // A link (even one to nothing), a pipe nobody reads, a folder: the
        // open fails on it, and what it is says why.
        if (::lstat(log.c_str(), &st) == 0)
            if (const std::string refused = Refusal(log, st, IsPlainFile, "a plain file"); !refused.empty())
                return Status::Error(StatusCode::SystemError, refused);
        return Status::System(openError, log);
    }
    if (::fstat(fd, &st) != 0) {
        const int statError = errno;
        ::close(fd);
        return Status::System(statError, log);
    }
    if (const std::string refused = Refusal(log, st, IsPlainFile, "a plain file"); !refused.empty()) {
        ::close(fd);
        return Status::Error(StatusCode::SystemError, refused);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The process id as the pid file holds it, written whole or not at all.
Status WritePidFile(const std::string& path, pid_t pid)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Status::System(errno, path);
    const std::string text = std::to_string(pid) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(fd);
    return written ? Status::Ok() : Status::System(error ? error : EIO, path);
}

// Starts program as a background process of its own session, not a child
// of this one, its output and errors going to the log output (the caller's
// terminal or pipe is no place for a process that outlives the caller),
// which it closes; its process id, or -1 with errno. The program gets no
// other descriptor of this process or of its caller: one that it kept would
// hold a pipe open (a caller's `| cat` would never end) or a file in use.
pid_t SpawnDetached(const std::string& program, int output)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(output);
        errno = error;
        return -1;
    }
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    rlimit files{};
    const int lastFd = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                           ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - 1
                           : 65535;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        ::close(output);
        errno = error;
        return -1;
    }
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        ::setsid();
        const pid_t host = ::fork();
        if (host == 0) {
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0)
                ::dup2(null, 0);
            ::dup2(output, 1);
            ::dup2(output, 2);
            if (::close_range(3, ~0u, 0) != 0)
                for (int fd = 3; fd <= lastFd; ++fd)
                    ::close(fd);
            ::execv(program.c_str(), argv);
            ::_exit(127);
        }
        [[maybe_unused]] const ssize_t n = ::write(report[1], &host, sizeof host);
        ::_exit(host > 0 ? 0 : 1);
    }
    ::close(report[1]);
    ::close(output);
    pid_t host = -1;
    const ssize_t n = ::read(report[0], &host, sizeof host);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    if (n != sizeof host || host <= 0) {
        errno = ECHILD;
        return -1;
    }
    return host;
}

}  // namespace

ServiceManager::ServiceManager(settings::Store& store, std::string driversFolder, std::string runtimeFolder,
                               Clock& clock)
    : store_(store), driversFolder_(std::move(driversFolder)), runtimeFolder_(std::move(runtimeFolder)), clock_(clock)
{
}

std::string ServiceManager::PidFile(const std::string& name) const
{
    return runtimeFolder_ + "/" + name + ".pid";
}

pid_t ServiceManager::RunningPid(const std::string& name) const
{
    if (runtimeFolder_.empty())
        return -1;
    const auto text = files::ReadFile(PidFile(name));
    std::istringstream file(text.ok() ? text.value() : std::string());
    long pid = 0;
    if (!(file >> pid) || pid <= 0 || pid > INT_MAX)
        return -1;
    // The id may have been given to another program since: only the
    // service's own host counts.
    return IsHost(static_cast<pid_t>(pid), name) ? static_cast<pid_t>(pid) : -1;
}

bool ServiceManager::IsHost(pid_t pid, const std::string& name) const
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return !error && exe.string() == CanonicalPath(driversFolder_ + "/" + name) && Alive(pid);
}

Status ServiceManager::Create(const ServiceConfig& config)
{
    if (store_.Open(settings::Hive::LocalMachine, ServiceKey(config.name)).ok())
        return Status::FromErrno(EEXIST);
    const auto key = store_.Create(settings::Hive::LocalMachine, ServiceKey(config.name));
    if (!key.ok())
        return key.status();
    for (const Status& s : {key->SetString("DisplayName", config.displayName), key->SetDword("Type", config.type),
                            key->SetDword("Start", config.start),
                            key->SetDword("ErrorControl", config.errorControl),
                            key->SetString("ImagePath", config.imagePath)}) {
        if (!s.ok())
            return s;
    }
    return Status::Ok();
}

Status ServiceManager::Start(const std::string& name, const std::string& controlName)
{
    if (!store_.Open(settings::Hive::LocalMachine, ServiceKey(name)).ok())
        return Status(StatusCode::NotFound, ENOENT, "service " + name);
    if (runtimeFolder_.empty())
        return Status(StatusCode::InvalidArgument, EINVAL, "no runtime folder for " + name);
    if (RunningPid(name) > 0)
        return Status::Busy();
    const std::string control = controlName.empty() ? std::string() : runtimeFolder_ + "/" + controlName;
    // A host started by hand already serves: it is the service's from now
    // on (so that a stop reaches it), and no second one is started.
    if (const pid_t serving = ServingProcess(control); serving > 0) {
        if (!IsHost(serving, name))
            return Status(StatusCode::Busy, EADDRINUSE, "another program serves " + control);
        return WritePidFile(PidFile(name), serving);
    }
    if (const Status folder = PrepareFolder(runtimeFolder_); !folder.ok())
        return folder;
    const auto log = OpenLog(runtimeFolder_ + "/" + name + ".log");
    if (!log.ok())
        return log.status();
    const pid_t pid = SpawnDetached(driversFolder_ + "/" + name, log.value());
    if (pid < 0)
        return Status::System(errno, "start " + name);
    if (const Status written = WritePidFile(PidFile(name), pid); !written.ok())
        return written;
    const auto start = clock_.Now();
    for (;;) {
        if (!Alive(pid))
            return Status(StatusCode::SystemError, ECHILD, name + " ended at its start; see " + runtimeFolder_ + "/" + name + ".log");
        // Started when its own socket answers, not merely when one is there.
        if (controlName.empty() || ServingProcess(control) == pid)
            return Status::Ok();
        if (clock_.Now() - start > startLimit)
            return Status::TimedOut();
        clock_.Sleep(kWaitStep);
    }
}

Status ServiceManager::Stop(const std::string& name)
{
    if (!store_.Open(settings::Hive::LocalMachine, ServiceKey(name)).ok())
        return Status(StatusCode::NotFound, ENOENT, "service " + name);
    const pid_t pid = RunningPid(name);
    if (pid <= 0)
        return Status::NotOpen();
    if (::kill(pid, SIGTERM) != 0)
        return Status::System(errno, "stop " + name);
    const auto start = clock_.Now();
    while (Alive(pid)) {
        if (clock_.Now() - start > stopLimit)
            return Status::TimedOut();
        clock_.Sleep(kWaitStep);
    }
    ::unlink(PidFile(name).c_str());
    return Status::Ok();
}

Status ServiceManager::Delete(const std::string& name)
{
    const auto services = store_.Open(settings::Hive::LocalMachine, kServicesKey);
    if (!services.ok())
        return services.status();
    if (!services->Open(name).ok())
        return Status(StatusCode::NotFound, ENOENT, "service " + name);
    return services->DeleteKey(name);
}

Result<ServiceState> ServiceManager::Query(const std::string& name)
{
    if (!store_.Open(settings::Hive::LocalMachine, ServiceKey(name)).ok())
        return Status(StatusCode::NotFound, ENOENT, "service " + name);
    return RunningPid(name) > 0 ? ServiceState::Running : ServiceState::Stopped;
}

}  // namespace platform::devices
