/*
 * Wraps an IPv4 sockaddr_in whose port is kept in network byte order, and builds one from text.
 * ParseIpv4 accepts only dotted-decimal text. Resolve tries that first and otherwise asks the
 * system resolver for an IPv4 stream address, then sets the port itself.
 */
#include "platform/net/endpoint.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace platform::net {

Endpoint::Endpoint()
{
    std::memset(&address_, 0, sizeof address_);
    address_.sin_family = AF_INET;
}

std::uint16_t Endpoint::port() const
{
    // The port is stored in network byte order, so it is converted to host order here.
    return ntohs(address_.sin_port);
}

std::string Endpoint::ToString() const
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address_.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(port());
}

bool operator==(const Endpoint& a, const Endpoint& b)
{
    // Only the address and the port are compared; the family and padding bytes are not.
    return a.address_.sin_addr.s_addr == b.address_.sin_addr.s_addr
        && a.address_.sin_port == b.address_.sin_port;
}

std::optional<Endpoint> ParseIpv4(std::string_view dotted, std::uint16_t port)
{
    // inet_pton takes exactly four decimal parts of 0..255, unlike inet_addr,
    // which also reads "1.2.3", octal and hexadecimal forms.
    const std::string text(dotted);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1)
        return std::nullopt;
    return Endpoint(address);
}

Result<Endpoint> Resolve(const std::string& host, std::uint16_t port)
{
    // Dotted text never reaches the resolver.
    if (auto dotted = ParseIpv4(host, port))
        return *dotted;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // No service is passed, so the found address has port 0 until it is set below.
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0)
        return Status::FromResolver(rc);
    sockaddr_in address{};
    // Only the first result is used. The AF_INET hint makes it fit sockaddr_in.
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_port = htons(port);
    return Endpoint(address);
}

}  // namespace platform::net
