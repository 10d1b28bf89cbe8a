#pragma once
// The real message boxes for tests that go the user's way: each box runs its
// own event loop and takes the focus, as in the program, and is answered by
// a click on the button the test's answer names once it has the focus (none
// yet: looked at again a moment later; no answer at all: OK, or Yes).
// Installs itself for its lifetime and puts back the dialogs it found, which
// answer the file dialogs meanwhile.
#include "platform/mfc/qt/qt_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::mfc {

class AnsweredBoxes {
public:
    using Answer = std::function<std::optional<QMessageBox::StandardButton>(const QMessageBox&)>;

    explicit AnsweredBoxes(Answer answer = {}) : previous_(&CurrentDialogs()), answer_(std::move(answer))
    {
        SetDialogs(&boxes_);
        QObject::connect(&look_, &QTimer::timeout, [this] { Look(); });
        look_.start(10);
    }
    ~AnsweredBoxes() { SetDialogs(previous_); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    // The text of each box shown, in order.
    const std::vector<std::string>& texts() const { return texts_; }

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!seen_.contains(box)) {
            seen_.push_back(box);
            texts_.push_back(box->text().toStdString());
            shown_.start();
        }
        // A box is answered as a person answers it: once it has taken the
        // focus from the window behind it, or after a while without it, as
        // a box under another one is.
        if (QApplication::activeWindow() != box && shown_.elapsed() < kPatience)
            return;
        std::optional<QMessageBox::StandardButton> button;
        if (answer_)
            button = answer_(*box);
        else
            button = box->button(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
        if (button)
            if (QAbstractButton* clicked = box->button(*button))
                clicked->click();
    }

    // Real message boxes; the file dialogs of the dialogs found.
    class Boxes final : public Dialogs {
    public:
        explicit Boxes(Dialogs& files) : files_(files) {}
        int MessageBox(const std::string& text, const std::string& caption, unsigned type) override
        {
            return real_.MessageBox(text, caption, type);
        }
        std::optional<std::string> OpenFile(const FileDialogRequest& request) override
        {
            return files_.OpenFile(request);
        }
        std::optional<std::string> SaveFile(const FileDialogRequest& request) override
        {
            return files_.SaveFile(request);
        }

    private:
        Dialogs& files_;
        QtDialogs real_;
    };

    Dialogs* previous_;
    Answer answer_;
    Boxes boxes_{*previous_};
    QTimer look_;
    static constexpr qint64 kPatience = 1000;  // milliseconds
    QList<QPointer<QMessageBox>> seen_;
    QElapsedTimer shown_;
    std::vector<std::string> texts_;
};

}  // namespace platform::mfc
