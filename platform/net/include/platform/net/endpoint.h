#pragma once
// IPv4 addresses and ports: the managers' controller link and the analyzer's
// link are IPv4 only.
#include "platform/status/status.h"

#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

class Endpoint {
public:
    Endpoint();
    explicit Endpoint(const sockaddr_in& address) : address_(address) {}

    const sockaddr_in& address() const { return address_; }
    std::uint16_t port() const;
    // "a.b.c.d:port"
    std::string ToString() const;

    friend bool operator==(const Endpoint& a, const Endpoint& b);

private:
    sockaddr_in address_;
};

// A dotted-decimal IPv4 address exactly ("127.0.0.1"); nothing for any other
// text, so "999.1.1.1", "1.2.3" or a host name are refused.
std::optional<Endpoint> ParseIpv4(std::string_view dotted, std::uint16_t port);

// A host name or a dotted address, looked up as IPv4; the first address found.
Result<Endpoint> Resolve(const std::string& host, std::uint16_t port);

}  // namespace platform::net
