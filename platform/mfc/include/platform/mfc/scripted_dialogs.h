#pragma once
// Dialogs for tests: records every message box and file dialog and answers
// from scripts given beforehand. Unscripted message boxes answer IDOK (or
// IDYES for a yes/no box); unscripted file dialogs are cancelled.
#include "platform/mfc/dialogs.h"

#include <deque>
#include <mutex>
#include <vector>

namespace platform::mfc {

class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        std::string text;
        std::string caption;
        unsigned type;
    };

    // Installs itself for its lifetime.
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answerNextMessage(int answer);
    void answerNextFile(std::optional<std::string> path);

    std::vector<std::string> messages() const;
    std::vector<FileDialogRequest> fileRequests() const;

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const FileDialogRequest& request) override;

private:
    std::optional<std::string> file(const FileDialogRequest& request);

    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::deque<std::optional<std::string>> files_;
    std::vector<Shown> shown_;
    std::vector<FileDialogRequest> requests_;
    Dialogs* previous_;
};

}  // namespace platform::mfc
