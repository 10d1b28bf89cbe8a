/*
 * Gives tests in-memory implementations of the options' storage, port probe and filter sources, so
 * options can be exercised without a settings file or hardware. Each fake answers only from its
 * public fields, which a test fills before building the options and can inspect afterwards. The
 * storage keeps an integer and a text under the same name apart, so a value read with the wrong
 * type reads as absent.
 */
#pragma once
// Stand-ins for the options' surroundings: an in-memory settings section
// that keeps value types apart, and scriptable ports and plug-in lists.
#include "analyzer/options/options_environment.h"

#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

struct MemoryOptionsStorage : analyzer::OptionsStorage {
    // Holds one variant per name, so a write replaces both the previous value and its type.
    std::map<std::string, std::variant<std::int32_t, std::string>> values;

    std::optional<std::int32_t> ReadInt(const std::string& name) override
    {
        const auto it = values.find(name);
        // Returns nullopt both for a missing name and for a name that holds text.
        if (it == values.end() || !std::holds_alternative<std::int32_t>(it->second))
            return std::nullopt;
        return std::get<std::int32_t>(it->second);
    }
    std::optional<std::string> ReadString(const std::string& name) override
    {
        const auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<std::string>(it->second))
            return std::nullopt;
        return std::get<std::string>(it->second);
    }
    void WriteInt(const std::string& name, std::int32_t value) override { values[name] = value; }
    void WriteString(const std::string& name, const std::string& value) override { values[name] = value; }
};

struct FakePorts : analyzer::PortProbe {
    std::set<int> openable;          // COM numbers that open
    bool trzmon = false, trqmon = false;
    std::set<int> trzmonPorts;       // ports the monitor driver can watch
    std::set<int> trqmonIndexes;     // port-table indexes + 1 the replacement driver can watch
    std::map<int, int> comOfIndex;   // 0-based port-table index -> COM number
    // Counts CanOpenSerialPort calls, so a test can tell whether ports were probed at all.
    int probes = 0;

    bool CanOpenSerialPort(int com) override { ++probes; return openable.count(com) > 0; }
    bool IsTrzmonOpen() override { return trzmon; }
    bool IsTrqmonOpen() override { return trqmon; }
    bool ProbeTrzmonPort(int port) override { return trzmonPorts.count(port) > 0; }
    bool ProbeTrqmonIndex(int index) override { return trqmonIndexes.count(index) > 0; }
    // An index with no entry in comOfIndex has no COM number and is skipped by the port list.
    std::optional<int> ComNumberOfIndex(int index) override
    {
        const auto it = comOfIndex.find(index);
        if (it == comOfIndex.end())
            return std::nullopt;
        return it->second;
    }
};

struct FakeFilters : analyzer::FilterChoices {
    std::vector<std::string> decoders, inlines;
    // The slot is ignored, so every decoder slot sees the same list.
    std::vector<std::string> DecoderNames(int) override { return decoders; }
    std::vector<std::string> InlineNames() override { return inlines; }
};
