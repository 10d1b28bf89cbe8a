/*
 * Writes packets into a temporary classic pcap file of the given link type, and times tshark run
 * through the shell. The constructor sets path_ only after every header, record and close has
 * succeeded, so ok() tells whether the file is usable, and the destructor unlinks only such a
 * file.
 */
#include "tshark_peer.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace decoders::bench {

PcapFile::PcapFile(uint32_t linkType, const std::vector<Packet>& packets)
{
    char path[] = "/tmp/trz-decoders-XXXXXX";
    // mkstemp replaces the X's in place, so path holds the created name.
    const int fd = mkstemp(path);
    if (fd < 0)
        return;
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(path);
        return;
    }
    // Classic pcap, microsecond times, in this machine's byte order.
    const uint32_t header[] = {0xA1B2C3D4, 0x00040002, 0, 0, 65535, linkType};
    bool written = std::fwrite(header, sizeof header, 1, file) == 1;
    uint32_t micros = 0;
    for (const auto& p : packets) {
        // A poll every 2 ms, the answer 1 ms later.
        micros += 1000;
        // Timestamps split into seconds and microseconds: the 1,500th packet sits at 1,500,000 µs,
        // so 1 and 500000.
        const uint32_t record[] = {micros / 1000000, micros % 1000000, uint32_t(p.bytes.size()),
                                   uint32_t(p.bytes.size())};
        written = written && std::fwrite(record, sizeof record, 1, file) == 1 &&
                  std::fwrite(p.bytes.data(), 1, p.bytes.size(), file) == p.bytes.size();
    }
    // On failure the file is removed and path_ stays empty.
    if (std::fclose(file) != 0 || !written) {
        unlink(path);
        return;
    }
    path_ = path;
}

PcapFile::~PcapFile()
{
    if (!path_.empty())
        unlink(path_.c_str());
}

double TimeTshark(const std::string& arguments)
{
    const std::string command = "tshark " + arguments + " >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Any nonzero shell status yields -1 instead of a time.
    return status == 0 ? elapsed.count() : -1.0;
}

}  // namespace decoders::bench
