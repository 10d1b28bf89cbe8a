#include "platform/mfc/qt/shell_open.h"

#include <QDesktopServices>
#include <QStandardPaths>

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

bool ShellOpenerInstalled()
{
    return Opener() || !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

void SetShellOpener(std::function<bool(const QUrl&)> opener)
{
    Opener() = std::move(opener);
}

}  // namespace platform::mfc
