#pragma once
// The desktop's launchers (xdg-open) a command of the program starts: each
// runs as a process of the application beside the window. A test that
// waits for what the program says about a launcher stops waiting once the
// launchers have ended, since the program has heard of their end by then.
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QProcess>

#include <algorithm>

namespace analyzer {

class StartedLaunchers {
public:
    // Notes the processes that run before the command.
    StartedLaunchers()
    {
        for (QProcess* process : Processes())
            before_.append(process);
    }

    // The processes started since this was made; call once the command
    // has returned.
    void Take()
    {
        for (QProcess* process : Processes())
            if (std::none_of(before_.begin(), before_.end(), [&](const auto& old) { return old == process; }))
                started_.append(process);
    }
    qsizetype Count() const { return started_.size(); }
    // Whether every launcher taken has ended and the program has been told:
    // its process is gone or no longer running. Seen between two rounds of
    // events, that is after the program's handling of the end has returned.
    bool Ended() const
    {
        for (const QPointer<QProcess>& process : started_)
            if (process && process->state() != QProcess::NotRunning)
                return false;
        return true;
    }

private:
    static QList<QProcess*> Processes()
    {
        return QCoreApplication::instance()->findChildren<QProcess*>(Qt::FindDirectChildrenOnly);
    }

    // Watched, so that a later process at the address of one that has gone
    // does not pass for it.
    QList<QPointer<QProcess>> before_;
    QList<QPointer<QProcess>> started_;
};

}  // namespace analyzer
