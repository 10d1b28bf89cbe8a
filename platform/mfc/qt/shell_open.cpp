#include "platform/mfc/qt/shell_open.h"

#include <QDesktopServices>

namespace platform::mfc {

namespace {

std::function<bool(const QUrl&)>& Opener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

}  // namespace

bool ShellOpen(const QUrl& url)
{
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetShellOpener(std::function<bool(const QUrl&)> opener)
{
    Opener() = std::move(opener);
}

}  // namespace platform::mfc
