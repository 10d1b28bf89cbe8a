#pragma once
#include "analyzer/plugins/decoder_progress.h"

#include <cstdint>
#include <vector>

// Records what a reader or writer reports, and cancels at a given step.
struct RecordingProgress : trz::plugins::Progress {
    std::uint32_t total = 0;
    std::vector<std::uint32_t> steps;
    int starts = 0;
    int ends = 0;
    // The step (1-based) that answers "cancelled"; 0 never.
    std::size_t cancelAt = 0;

    void Start(std::uint32_t t) override
    {
        total = t;
        ++starts;
    }
    bool Step(std::uint32_t position) override
    {
        steps.push_back(position);
        return cancelAt == 0 || steps.size() < cancelAt;
    }
    void End() override { ++ends; }
};
