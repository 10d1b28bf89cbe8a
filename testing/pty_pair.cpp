#include "testing/pty_pair.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

PtyPair::PtyPair()
{
    std::string templ = (std::filesystem::temp_directory_path() / "trz-pty-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        return;
    dir_ = templ;
    a_ = dir_ + "/a";
    b_ = dir_ + "/b";
    // raw and echo=0 on both ends: the pair behaves like a plain cable.
    const std::string ea = "pty,raw,echo=0,link=" + a_;
    const std::string eb = "pty,raw,echo=0,link=" + b_;
    const char* argv[] = {"socat", ea.c_str(), eb.c_str(), nullptr};
    if (posix_spawnp(&pid_, "socat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        return;
    }
    ok_ = waitFor([&] {
        return std::filesystem::exists(a_) && std::filesystem::exists(b_);
    });
}

PtyPair::~PtyPair()
{
    if (pid_ > 0) {
        // socat can take a SIGTERM that comes soon after its start and go
        // on (seen: sleeping in poll with nothing pending, the test waiting
        // for it until its limit): it is killed when it has not ended soon.
        kill(pid_, SIGTERM);
        int status = 0;
        if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(2))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

int OpenRawPeer(const std::string& path)
{
    const int peer = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (peer < 0)
        return peer;
    termios raw{};
    tcgetattr(peer, &raw);
    cfmakeraw(&raw);
    tcsetattr(peer, TCSANOW, &raw);
    return peer;
}

}  // namespace testing_support
