#include "platform/mfc/qt/shell_open.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace platform::mfc {

namespace {

std::function<bool(const QUrl&)>& Opener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

QString Launcher()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

// Why the launcher, ended with code, showed nothing: for a mail address or
// another.
std::string LauncherFailureText(int code, bool mail)
{
    const std::string program = mail ? "mail program" : "web browser";
    // The launcher's own exit codes.
    switch (code) {
    case 2: return "the launcher xdg-open found no such file (it ended with code 2)";
    case 3:
        return "the launcher xdg-open found no " + program + " to show it (it ended with code 3: a required tool "
               "could not be found); install a " + program + (mail ? "" : " or name one in the BROWSER variable");
    case 4: return "the " + program + " that xdg-open started could not show it (xdg-open ended with code 4)";
    default: return "the launcher xdg-open ended with code " + std::to_string(code);
    }
}

}  // namespace

bool ShellOpen(const QUrl& url, ShellOpenFailed failed)
{
    if (Opener())
        return Opener()(url);
    const QString launcher = Launcher();
    if (launcher.isEmpty())
        return false;
    // The launcher may wait for the browser it starts, and the browser
    // outlives this program. A shell between them keeps it so: at this
    // program's end only the shell is stopped, not the browser, and the
    // shell reports how the launcher ended.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("/bin/sh"));
    process->setArguments({QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\"; exit $?"), launcher,
                           url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const bool mail = url.scheme() == QStringLiteral("mailto");
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, mail](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (!failed || (status == QProcess::NormalExit && code == 0))
                             return;
                         failed(status == QProcess::NormalExit ? LauncherFailureText(code, mail)
                                                               : "the launcher xdg-open was stopped");
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        if (failed)
            failed("the launcher xdg-open could not be started: " + process->errorString().toStdString());
    });
    process->start();
    return true;
}

bool ShellOpenerInstalled()
{
    return Opener() || !Launcher().isEmpty();
}

void SetShellOpener(std::function<bool(const QUrl&)> opener)
{
    Opener() = std::move(opener);
}

}  // namespace platform::mfc
