/*
 * Shows the class library's message box through QMessageBox: the type picks the icon, the button
 * bits pick standard buttons, and the button clicked maps back to a modal result. While a
 * responder is set, requests go to it and no window appears.
 */
#include "platform/vcl/message_box.h"

#include <QMessageBox>


namespace platform::vcl {

namespace {

std::function<int(const MessageRequest&)>& Responder()
{
    // One responder for the whole program, replaced by SetMessageResponder.
    static std::function<int(const MessageRequest&)> responder;
    return responder;
}

QMessageBox::Icon IconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning: return QMessageBox::Warning;
    case MsgDlgType::Error: return QMessageBox::Critical;
    case MsgDlgType::Information: return QMessageBox::Information;
    case MsgDlgType::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

int MessageDlg(const QString& text, MsgDlgType type, int buttons, QWidget* parent)
{
    if (Responder())
        return Responder()(MessageRequest{text, type, buttons});

    QMessageBox box(IconOf(type), QString(), text, QMessageBox::NoButton, parent);
    struct Choice {
        MsgDlgButton button;
        QMessageBox::StandardButton standard;
        ModalResult result;
    };
    static constexpr Choice kChoices[] = {
        {mbYes, QMessageBox::Yes, mrYes},
        {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel},
    };
    // Buttons are added in the table's order: mbYes | mbNo (6) adds Yes then No, and bits matching
    // no entry leave Ok as the only button.
    for (const Choice& c : kChoices)
        if (buttons & c.button)
            box.addButton(c.standard);
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    const int clicked = box.exec();
    for (const Choice& c : kChoices)
        if (clicked == c.standard)
            return c.result;
    return mrCancel;
}

void SetMessageResponder(std::function<int(const MessageRequest&)> responder)
{
    Responder() = std::move(responder);
}

}  // namespace platform::vcl
