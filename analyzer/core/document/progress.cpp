/*
 * Keeps the installed progress display in an atomic pointer and hands out a do-nothing display,
 * which never cancels, while none is installed.
 */
#include "analyzer/progress.h"

#include <atomic>

namespace analyzer {
namespace {

class NoProgress final : public Progress {
public:
    void Start(std::int64_t) override {}
    bool Step(std::int64_t) override { return true; }
    void End() override {}
};

NoProgress none;
std::atomic<Progress*> current{nullptr};

}  // namespace

void SetProgress(Progress* progress)
{
    current.store(progress);
}

Progress& CurrentProgress()
{
    Progress* p = current.load();
    return p ? *p : none;
}

}  // namespace analyzer
