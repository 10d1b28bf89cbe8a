#include "platform/devices/services.h"

#include "platform/devices/device.h"
#include "platform/devices/published_link.h"
#include "platform/files/read_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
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

// A file of the service's own in the runtime folder (the host's log, its
// process id), opened with flags: only a plain file of this user's, never
// one a link leads to, so that nobody else reads what is in it, nothing is
// written where a link points, and a pipe or device placed there cannot
// hold the caller in its open. What stands there instead is named.
Result<int> OpenOwnFile(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (fd < 0) {
        const int openError = errno;
        // A link (even one to nothing), a pipe nobody reads, a folder: the
        // open fails on it, and what it is says why.
        if (::lstat(path.c_str(), &st) == 0)
            if (const std::string refused = Refusal(path, st, IsPlainFile, "a plain file"); !refused.empty())
                return Status::Error(StatusCode::SystemError, refused);
        return Status::System(openError, path);
    }
    if (::fstat(fd, &st) != 0) {
        const int statError = errno;
        ::close(fd);
        return Status::System(statError, path);
    }
    if (const std::string refused = Refusal(path, st, IsPlainFile, "a plain file"); !refused.empty()) {
        ::close(fd);
        return Status::Error(StatusCode::SystemError, refused);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The process id into the opened pid file, in place of what it held, whole
// or not at all; the file is closed.
Status WritePidFile(int fd, const std::string& path, pid_t pid)
{
    const std::string text = std::to_string(pid) + "\n";
    const bool written = ::ftruncate(fd, 0) == 0 &&
                         ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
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
// Its input is /dev/null and its working folder the root, so that it keeps
// neither the caller's terminal nor the folder the caller was started from.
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
            [[maybe_unused]] const int root = ::chdir("/");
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

Result<pid_t> ServiceManager::RunningPid(const std::string& name) const
{
    if (runtimeFolder_.empty())
        return pid_t{-1};
    const auto file = OpenOwnFile(PidFile(name), O_RDONLY);
    if (!file.ok())
        return file.status().systemError() == ENOENT ? Result<pid_t>(pid_t{-1}) : Result<pid_t>(file.status());
    char text[32] = {};
    const ssize_t n = ::read(file.value(), text, sizeof text - 1);
    ::close(file.value());
    std::istringstream read(std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0));
    long pid = 0;
    if (!(read >> pid) || pid <= 0 || pid > INT_MAX)
        return pid_t{-1};
    // The id may have been given to another program since: only the
    // service's own host counts.
    return IsHost(static_cast<pid_t>(pid), name) ? static_cast<pid_t>(pid) : pid_t{-1};
}

bool ServiceManager::IsHost(pid_t pid, const std::string& name) const
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return !error && exe.string() == CanonicalPath(driversFolder_ + "/" + name) && Alive(pid);
}

void ServiceManager::RemoveLinksOfEndedHosts(const std::string& name) const
{
    // A link of a host that still runs, wherever its program lies (a host
    // started by hand from another folder too), is its own to replace.
    const auto hostRuns = [&](const std::string& target) {
        const auto pid = ProcessOfPath(target);
        if (!pid)
            return true;
        // A program replaced since the host started is named "<path> (deleted)".
        std::error_code error;
        const std::string exe =
            std::filesystem::read_symlink("/proc/" + std::to_string(*pid) + "/exe", error).filename().string();
        return !error && (exe == name || exe == name + " (deleted)") && Alive(*pid);
    };
    const auto target = [](const std::string& path) {
        char text[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
        return n > 0 && n < static_cast<ssize_t>(sizeof text) ? std::string(text, static_cast<std::size_t>(n))
                                                               : std::string();
    };
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtimeFolder_, error)) {
        if (!entry.is_symlink(error))
            continue;
        const std::string path = entry.path().string();
        if (hostRuns(target(path)))
            continue;
        // Moved aside first and looked at again there: a link that a host
        // starting meanwhile has put in its place is put back, not removed.
        const std::string aside =
            runtimeFolder_ + "/." + entry.path().filename().string() + ".ended." + std::to_string(::getpid());
        if (::rename(path.c_str(), aside.c_str()) != 0)
            continue;
        if (!hostRuns(target(aside)) ||
            ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
            ::unlink(aside.c_str());
    }
}

bool ServiceManager::WaitForEnd(pid_t pid, std::chrono::milliseconds limit) const
{
    const auto start = clock_.Now();
    while (Alive(pid)) {
        if (clock_.Now() - start > limit)
            return false;
        clock_.Sleep(kWaitStep);
    }
    return true;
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
    const auto running = RunningPid(name);
    if (!running.ok())
        return running.status();
    if (*running > 0)
        return Status::Busy();
    const std::string control = controlName.empty() ? std::string() : runtimeFolder_ + "/" + controlName;
    // A host started by hand already serves: it is the service's from now
    // on (so that a stop reaches it), and no second one is started.
    if (const pid_t serving = ServingProcess(control); serving > 0) {
        if (!IsHost(serving, name))
            return Status(StatusCode::Busy, EADDRINUSE, "another program serves " + control);
        RemoveLinksOfEndedHosts(name);
        const auto pidFile = OpenOwnFile(PidFile(name), O_RDWR | O_CREAT);
        return pidFile.ok() ? WritePidFile(pidFile.value(), PidFile(name), serving) : pidFile.status();
    }
    if (const Status folder = PrepareFolder(runtimeFolder_); !folder.ok())
        return folder;
    RemoveLinksOfEndedHosts(name);
    // Both files are taken before the host is started: one refused leaves
    // no host running that the service does not know of.
    const std::string logPath = runtimeFolder_ + "/" + name + ".log";
    const auto log = OpenOwnFile(logPath, O_WRONLY | O_CREAT | O_APPEND);
    if (!log.ok())
        return log.status();
    const auto pidFile = OpenOwnFile(PidFile(name), O_RDWR | O_CREAT);
    if (!pidFile.ok()) {
        ::close(log.value());
        return pidFile.status();
    }
    const pid_t pid = SpawnDetached(driversFolder_ + "/" + name, log.value());
    if (pid < 0) {
        const int error = errno;
        ::close(pidFile.value());
        return Status::System(error, "start " + name);
    }
    // A host that cannot be recorded, or does not come up, is ended: a
    // start that failed leaves nothing running.
    const auto fail = [&](Status status) {
        ::kill(pid, SIGKILL);
        WaitForEnd(pid, stopLimit);
        ::unlink(PidFile(name).c_str());
        RemoveLinksOfEndedHosts(name);
        return status;
    };
    if (const Status written = WritePidFile(pidFile.value(), PidFile(name), pid); !written.ok())
        return fail(written);
    const auto start = clock_.Now();
    for (;;) {
        if (!Alive(pid))
            return fail(Status(StatusCode::SystemError, ECHILD, name + " ended at its start; see " + logPath));
        // Started when its own socket answers, not merely when one is there.
        if (controlName.empty() || ServingProcess(control) == pid)
            return Status::Ok();
        if (clock_.Now() - start > startLimit)
            return fail(Status(StatusCode::TimedOut, ETIMEDOUT,
                               name + " did not answer at " + control + " within " +
                                   std::to_string(startLimit.count() / 1000) + " s and was ended; see " + logPath));
        clock_.Sleep(kWaitStep);
    }
}

Status ServiceManager::Stop(const std::string& name)
{
    if (!store_.Open(settings::Hive::LocalMachine, ServiceKey(name)).ok())
        return Status(StatusCode::NotFound, ENOENT, "service " + name);
    const auto running = RunningPid(name);
    if (!running.ok())
        return running.status();
    const pid_t pid = *running;
    if (pid <= 0) {
        RemoveLinksOfEndedHosts(name);
        return Status::NotOpen();
    }
    if (::kill(pid, SIGTERM) != 0)
        return Status::System(errno, "stop " + name);
    if (!WaitForEnd(pid, stopLimit))
        return Status(StatusCode::TimedOut, ETIMEDOUT,
                      name + " (process " + std::to_string(pid) + ") has not ended within " +
                          std::to_string(stopLimit.count() / 1000) + " s and still runs");
    ::unlink(PidFile(name).c_str());
    RemoveLinksOfEndedHosts(name);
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
    // A pid file that cannot be read names no host; the stop says why.
    const auto running = RunningPid(name);
    return running.ok() && *running > 0 ? ServiceState::Running : ServiceState::Stopped;
}

}  // namespace platform::devices
