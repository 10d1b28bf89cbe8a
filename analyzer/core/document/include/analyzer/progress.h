#pragma once
// The progress display that long document jobs (loading and saving capture
// files) drive: a start with the total, steps that may cancel, an end.
#include <cstdint>

namespace analyzer {

class Progress {
public:
    virtual ~Progress() = default;
    virtual void Start(std::int64_t total) = 0;
    // False when the user cancelled.
    virtual bool Step(std::int64_t position) = 0;
    virtual void End() = 0;
};

// The display in use; without one nothing is shown and nothing cancels.
// The caller keeps it alive while installed.
void SetProgress(Progress* progress);
Progress& CurrentProgress();

}  // namespace analyzer
