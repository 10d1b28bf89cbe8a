#pragma once
// The controller simulator (tools/dvqsim) as a test peer: started with a
// scenario, on a free TCP port of 127.0.0.1 and a pseudo-terminal, and
// stopped by its process id; the system stops it when the thread that
// started it ends without doing so (the test program killed at its limit).
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace dvq::link::testing {

class Simulator {
public:
    // scenarioJson: the scenario's text ("{}" for a bare controller).
    // replacementJson, when not empty: another controller that takes the line
    // (the simulator's --replace file).
    explicit Simulator(const std::string& scenarioJson, bool withPty = true, const std::string& replacementJson = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // False when the simulator is not in this tree or did not come up.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    const std::string& ptyLink() const { return ptyLink_; }
    // The command log so far.
    std::string Log() const;

    static bool Available();

private:
    pid_t pid_ = -1;
    bool ok_ = false;
    std::string error_;
    std::string dir_;
    std::uint16_t port_ = 0;
    std::string ptyLink_;
};

}  // namespace dvq::link::testing
