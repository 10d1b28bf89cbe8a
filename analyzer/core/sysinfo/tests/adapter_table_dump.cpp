// Prints the adapter table read through the agent named on the command line,
// one adapter a line: description, IP address, subnet mask and MAC address
// separated by tabs; "none" when nothing was read.
#include "analyzer/sysinfo/network_adapters.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const auto adapters = analyzer::ReadNetworkAdapters(argv[1]);
    if (!adapters) {
        std::puts("none");
        return 0;
    }
    for (const auto& a : *adapters)
        std::printf("%s\t%s\t%s\t%s\n", a.description.c_str(), a.ipAddress.c_str(), a.subnetMask.c_str(),
                    a.macAddress.c_str());
    return 0;
}
