/*
 * Holds the process-wide Dialogs in an atomic pointer, with a silent implementation used while the
 * pointer is null, and keeps a mutex-guarded caption for AfxMessageBox. ScriptedDialogs installs
 * itself on construction and puts back the pointer it found on destruction. Under its own mutex it
 * records every box and file request and answers them from queues filled beforehand.
 */
#include "platform/mfc/dialogs.h"
#include "platform/mfc/scripted_dialogs.h"

#include <atomic>
#include <mutex>

namespace platform::mfc {
namespace {

class SilentDialogs final : public Dialogs {
public:
    int MessageBox(const std::string&, const std::string&, unsigned type) override
    {
        // Only the low four bits pick the buttons. MB_YESNOCANCEL | MB_ICONQUESTION is 0x23, which
        // masks to 3 and answers IDYES; MB_OK and MB_OKCANCEL answer IDOK.
        return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    std::optional<std::string> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
};

SilentDialogs silent;
std::atomic<Dialogs*> current{nullptr};
std::mutex captionMutex;
std::string caption;

}  // namespace

void SetDialogs(Dialogs* dialogs)
{
    current.store(dialogs);
}

Dialogs& CurrentDialogs()
{
    Dialogs* d = current.load();
    return d ? *d : silent;
}

void SetMessageBoxCaption(std::string text)
{
    std::lock_guard lock(captionMutex);
    caption = std::move(text);
}

int AfxMessageBox(const std::string& text, unsigned type)
{
    // The caption is copied under the lock and the box is shown after the lock is released, so an
    // open box never blocks SetMessageBoxCaption on other threads.
    std::string title;
    {
        std::lock_guard lock(captionMutex);
        title = caption;
    }
    return CurrentDialogs().MessageBox(text, title, type);
}

// previous_ may be null, in which case the destructor restores the silent default.
ScriptedDialogs::ScriptedDialogs() : previous_(current.load())
{
    SetDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    SetDialogs(previous_);
}

void ScriptedDialogs::answerNextMessage(int answer)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

void ScriptedDialogs::answerNextFile(std::optional<std::string> path)
{
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(path));
}

std::vector<std::string> ScriptedDialogs::messages() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Shown& s : shown_)
        texts.push_back(s.text);
    return texts;
}

std::vector<FileDialogRequest> ScriptedDialogs::fileRequests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int ScriptedDialogs::MessageBox(const std::string& text, const std::string& title, unsigned type)
{
    std::lock_guard lock(mutex_);
    shown_.push_back({text, title, type});
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // With no scripted answer left the silent rules decide, but the box has already been recorded.
    return silent.MessageBox(text, title, type);
}

std::optional<std::string> ScriptedDialogs::OpenFile(const FileDialogRequest& request)
{
    return file(request);
}

std::optional<std::string> ScriptedDialogs::SaveFile(const FileDialogRequest& request)
{
    return file(request);
}

std::optional<std::string> ScriptedDialogs::file(const FileDialogRequest& request)
{
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // A scripted nullopt and an exhausted script both cancel; the request is recorded either way.
    if (files_.empty())
        return std::nullopt;
    auto path = files_.front();
    files_.pop_front();
    return path;
}

}  // namespace platform::mfc
