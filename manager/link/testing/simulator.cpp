/*
 * Runs the simulator script as a child Python process and waits for it to report where it listens.
 * The constructor writes the scenario, and a replacement when one is given, into a new temporary
 * folder, then starts the child with its standard output on a pipe and reads until the first line.
 * Only a line starting with "dvqsim ready" that names a TCP port sets ok_. The destructor stops
 * and reaps the child and removes the folder, and Log reads the command log the child writes
 * there.
 */
#include "simulator.h"

#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dvq::link::testing {

namespace {

std::string ScriptPath()
{
    return testing_support::SourceDir() + "/tools/dvqsim/dvqsim.py";
}

// The value after "key=" in the ready line, up to the next blank.
std::string Field(const std::string& line, const std::string& key)
{
    // For a line holding "tcp=host:4567 pty=/tmp/x", the key "tcp" gives "host:4567". The value is
    // cut at the next space or newline, or runs to the end when neither follows; a missing key
    // gives an empty string.
    const auto at = line.find(key + "=");
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size() + 1;
    const auto end = line.find_first_of(" \n", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

bool Simulator::Available()
{
    return std::filesystem::exists(ScriptPath());
}

Simulator::Simulator(const std::string& scenarioJson, bool withPty, const std::string& replacementJson)
{
    if (!Available()) {
        error_ = "no simulator at " + ScriptPath();
        return;
    }
    // mkdtemp replaces the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/dvqsim-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    dir_ = pattern;
    const std::string scenario = dir_ + "/scenario.json";
    // Each stream is a temporary, closed and flushed at the end of its statement, before the child
    // starts.
    std::ofstream(scenario) << scenarioJson;
    const std::string log = dir_ + "/commands.log";
    const std::string link = dir_ + "/pty";
    const std::string replacement = dir_ + "/replacement.json";
    if (!replacementJson.empty())
        std::ofstream(replacement) << replacementJson;

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error_ = "no pipe";
        return;
    }
    const std::string script = ScriptPath();
    // Made before the fork: the child only execs.
    std::vector<const char*> args = {"python3", script.c_str(), "--tcp", "0", "--scenario", scenario.c_str(),
                                     "--log", log.c_str()};
    if (withPty)
        args.insert(args.end(), {"--pty", link.c_str()});
    if (!replacementJson.empty())
        args.insert(args.end(), {"--replace", replacement.c_str()});
    // execv needs the argument list ended by a null pointer. The pointers stay valid because the
    // strings they point into outlive the fork.
    args.push_back(nullptr);
    // The parent's id, taken before the fork, lets the child see whether its parent already ended
    // before the death signal was set.
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // A test program that ends without its destructors (a failed run
        // killed at its time limit, a crash) takes the simulator with it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test)
            _exit(126);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv("/usr/bin/python3", const_cast<char* const*>(args.data()));
        // Reached only when execv fails.
        _exit(127);
    }
    // With the parent's write end closed, the read sees end of file once the child exits, which
    // ends the wait early.
    close(pipeFds[1]);
    if (pid_ < 0) {
        close(pipeFds[0]);
        error_ = "fork failed";
        return;
    }

    // A generous limit for the interpreter to start; the ready line ends it.
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reads until a newline arrives or 30 seconds pass. A poll that times out after 200
    // milliseconds just tries again.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    const std::string tcp = Field(line, "tcp");
    const auto colon = tcp.rfind(':');
    if (line.rfind("dvqsim ready", 0) != 0 || colon == std::string::npos) {
        error_ = "simulator not ready: " + line;
        return;
    }
    // The port is the part after the last colon of the tcp field.
    port_ = static_cast<std::uint16_t>(std::stoi(tcp.substr(colon + 1)));
    ptyLink_ = Field(line, "pty");
    ok_ = true;
}

Simulator::~Simulator()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // waitpid is retried when a signal interrupts it, so the child is always reaped.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!dir_.empty()) {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::string Simulator::Log() const
{
    std::ifstream in(dir_ + "/commands.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace dvq::link::testing
