#pragma once
// The standard message box of the class library ("Erro 20101" and the other
// start-up failures). Tests answer it through a responder instead of a modal
// window.
#include <QString>

#include <functional>

class QWidget;

namespace platform::vcl {

enum class MsgDlgType { Warning, Error, Information, Confirmation };

// Modal results, with the class library's values.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum MsgDlgButton { mbOK = 1, mbYes = 2, mbNo = 4, mbCancel = 8 };

struct MessageRequest {
    QString text;
    MsgDlgType type;
    int buttons;
};

// Shows the standard box and returns the modal result.
int MessageDlg(const QString& text, MsgDlgType type, int buttons, QWidget* parent = nullptr);

// While set, MessageDlg calls the responder and shows nothing. An empty
// function restores the real box.
void SetMessageResponder(std::function<int(const MessageRequest&)> responder);

}  // namespace platform::vcl
