#pragma once
// tshark decoding the benchmark's packets from a capture file, for the
// decoders' figures to be read beside it.
#include <cstdint>
#include <string>
#include <vector>

#include "modbus_traffic.h"

namespace decoders::bench {

// Link types of the capture file.
inline constexpr uint32_t kLinkPpp = 9;
inline constexpr uint32_t kLinkRawIp = 101;
inline constexpr uint32_t kLinkUser0 = 147;

// A capture file in the temporary folder, removed with the object.
class PcapFile {
public:
    PcapFile(uint32_t linkType, const std::vector<Packet>& packets);
    ~PcapFile();
    PcapFile(const PcapFile&) = delete;
    PcapFile& operator=(const PcapFile&) = delete;

    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

// Seconds of wall time that "tshark <arguments>" took, its output thrown
// away; negative when it failed.
double TimeTshark(const std::string& arguments);

}  // namespace decoders::bench
