// Requests and responses that pymodbus's client and server exchange, over a
// pseudo-terminal link (RTU) and over loopback TCP, decode to the texts that
// carry the station or unit, function, address, count and data that the
// client asked for and got; over RTU also when the slave falls silent and
// the master asks again.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "decoder_testing.h"
#include "modbus/modbus_rtu.h"
#include "modbus_functions/function_table.h"
#include "modbus_tcp.h"

namespace decoders {
namespace {

struct Op {
    std::map<std::string, unsigned> fields;
    std::vector<unsigned> values;
    bool has(const std::string& key) const { return fields.count(key) > 0; }
    unsigned at(const std::string& key) const { return fields.at(key); }
};

struct Exchange {
    std::vector<Op> ops;
    std::vector<uint8_t> bytes;
};

Exchange RunPeer(const char* mode)
{
    Exchange exchange;
    const std::string command = std::string("/usr/bin/python3 ") + MODBUS_EXCHANGE_SCRIPT + " " + mode;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return exchange;
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    if (pclose(pipe) != 0)
        return {};
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, word;
        words >> kind;
        if (kind == "bytes") {
            words >> word;
            exchange.bytes = testing::Hex(word);
        } else if (kind == "op") {
            Op op;
            while (words >> word) {
                const auto eq = word.find('=');
                const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
                if (key == "values") {
                    std::istringstream list(value);
                    std::string item;
                    while (std::getline(list, item, ','))
                        op.values.push_back(unsigned(std::stoul(item)));
                } else {
                    op.fields[key] = unsigned(std::stoul(value));
                }
            }
            exchange.ops.push_back(op);
        }
    }
    return exchange;
}

// Ends each frame's text in what Expected gives.
constexpr char kFrameEnd = '\x1f';

// What the decoder must show for one request and its answer, from what the
// client sent and received, each frame's text ended by kFrameEnd. Function
// and exception names are the table's: what is checked here is what the
// peer put in the frames.
std::string Expected(const Op& op, const std::string& unitLabel)
{
    const unsigned fc = op.at("fc");
    const modbus::Function* function = modbus::FindFunction(uint8_t(fc));
    if (function == nullptr)
        return "no function " + std::to_string(fc);
    const std::string head = std::string(function->name) + unitLabel + ": " + std::to_string(op.at("unit")) + " ";
    const std::string address = "address: " + std::to_string(op.at("address"));
    const std::string addressCount = address + " count: " + (op.has("count") ? std::to_string(op.at("count")) : "") + " ";
    std::string text;
    if (op.has("unanswered")) {
        for (unsigned i = 0; i < op.at("unanswered"); ++i)
            text += head + addressCount + kFrameEnd;
        return text;
    }
    switch (fc) {
    case 1:
    case 2:
    case 3:
    case 4:
        text = head + addressCount;
        break;
    case 5: {
        const std::string once = head + address + " data: " + (op.values.at(0) ? "ON" : "OFF");
        return once + kFrameEnd + once + kFrameEnd;  // the response echoes the request
    }
    case 6: {
        const std::string once = head + address + " data: " + std::to_string(op.values.at(0));
        return once + kFrameEnd + once + kFrameEnd;
    }
    case 15:
        text = head + addressCount + " data: ";
        for (unsigned v : op.values)
            text += " " + std::to_string(v);
        return text + kFrameEnd + "OK" + kFrameEnd;
    case 16:
        text = head + addressCount + " data: ";
        for (unsigned v : op.values)
            text += std::to_string(v) + " ";
        return text + kFrameEnd + "OK" + kFrameEnd;
    }
    text += kFrameEnd;
    if (op.has("exception"))
        return text + "Exception: " + std::string(modbus::ExceptionName(uint8_t(op.at("exception")))) + kFrameEnd;
    if (fc == 1) {
        text += "Data:";
        for (size_t i = 0; i < op.values.size(); ++i)
            text += (i % 8 == 0 ? " " : "") + std::to_string(op.values[i]);
    } else if (fc == 2) {
        text += "Data: ";
        for (size_t i = 0; i < op.values.size(); ++i)
            text += std::to_string(op.values[i]) + " " + (i % 8 == 7 ? "   " : "");
    } else {
        text += "Data: ";
        for (unsigned v : op.values)
            text += std::to_string(v) + " ";
    }
    return text + kFrameEnd;
}

// The frames' texts as the decoder puts them one after the other: a text
// that ends in a value is kept apart from the next by a blank.
std::string JoinedFrames(const std::string& marked)
{
    std::string out;
    for (size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] != kFrameEnd)
            out += marked[i];
        else if (i + 1 < marked.size() && !out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

struct Transport {
    const char* mode;
    const char* unitLabel;
    Decoder& (*decoder)();
};

Decoder& Rtu()
{
    static ModbusRtuDecoder d;
    return d;
}
Decoder& Tcp()
{
    static ModbusTcpDecoder d;
    return d;
}

void PrintTo(const Transport& t, std::ostream* os) { *os << t.mode; }

class PymodbusExchange : public ::testing::TestWithParam<Transport> {};

TEST_P(PymodbusExchange, DecodesToWhatTheClientAskedAndGot)
{
    const auto exchange = RunPeer(GetParam().mode);
    ASSERT_FALSE(exchange.ops.empty()) << "the pymodbus peer did not run";
    ASSERT_FALSE(exchange.bytes.empty());
    std::string expected;
    for (const auto& op : exchange.ops)
        expected += Expected(op, GetParam().unitLabel);
    if (std::string(GetParam().mode) == "rtu") {
        // The slave fell silent twice, and the master asked more than once.
        unsigned unanswered = 0;
        for (const auto& op : exchange.ops)
            unanswered += op.has("unanswered") ? op.at("unanswered") : 0;
        EXPECT_GE(unanswered, 3u) << "too few requests went unanswered to test the decoder's step";
    }
    const auto decoded = testing::Decode(GetParam().decoder(), exchange.bytes);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.text, JoinedFrames(expected));
}

INSTANTIATE_TEST_SUITE_P(Modbus, PymodbusExchange,
                         ::testing::Values(Transport{"rtu", "station", Rtu}, Transport{"tcp", "Unit ID", Tcp}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
}  // namespace decoders
