#pragma once
// The options the capture engine reads when it connects, already turned
// into the values the port takes.
#include <cstdint>
#include <string>

namespace analyzer {

// Values of the option "Type".
enum ConnectionType : int {
    TYPE_SERIAL = 0,
    TYPE_ETHERNET = 1,
    TYPE_MONITOR = 2,
    TYPE_INTERNAL_MONITOR = 3,
    TYPE_EXTERNAL_MONITOR = 4,
};

struct SerialPortOptions {
    std::uint32_t baudRate = 9600;
    int dataBits = 8;
    int parity = 0;       // none, odd, even, mark, space
    int stopBits = 0;     // one, one and a half, two
    int dtrControl = 0;   // disable, enable, handshake
    int rtsControl = 0;   // disable, enable, handshake, toggle
    bool ctsOutput = false;
    bool dsrOutput = false;
    bool dsrSensitivity = false;
    bool xonXoffOutput = false;
    bool xonXoffInput = false;
    bool continueAfterXoff = false;
    std::uint8_t xonChar = 17;
    std::uint8_t xoffChar = 19;
    int xonLimit = 0;
    int xoffLimit = 0;
};

// The TCP/UDP link's options as their value texts and numbers.
struct EthernetSettings {
    std::string protocol = "TCP";         // "Protocol": "TCP" or "UDP"
    std::string serverClient = "Client";  // "Server/Client": "Server" or "Client"
    std::string ipAddress = "127.0.0.1";
    std::uint16_t localPort = 0;
    std::uint16_t remotePort = 80;
    std::string inactivityTimeout = "0";  // "Client inactivity timeout", seconds
};

class CaptureOptions {
public:
    virtual ~CaptureOptions() = default;
    virtual int ConnectionType() const = 0;
    // "COM%u" of the option "Port".
    virtual std::string PortName() const = 0;
    virtual SerialPortOptions SerialPort() const = 0;
    // "Monitor": 0 data only, 1 data and events, 2 data and event texts.
    virtual int MonitorForm() const = 0;
    virtual EthernetSettings Ethernet() const = 0;
    // "COM%u" of the option "Port2", the external monitor's second port.
    virtual std::string SecondPortName() const = 0;
    // The option "Timestamps" is on.
    virtual bool Timestamps() const = 0;
};

}  // namespace analyzer
