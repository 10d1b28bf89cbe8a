/*
 * Builds the black message dialog with a picture, a text and two buttons. ShowDialog fills them on
 * each call and runs the dialog modally through RunModal. The first button's result is chosen on
 * each call, mrYes or mrOk. The second always answers mrNo. A flag turns away a new message while
 * one is up.
 */
#include "message_dialog.h"

#include "platform/vcl/message_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace dvq::ui {

using platform::vcl::mrNo;
using platform::vcl::mrNone;
using platform::vcl::mrOk;
using platform::vcl::mrYes;

TForm7::TForm7(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("DVQManager R7Q - Mensagem");
    setFixedSize(490, 310);
    setStyleSheet("QDialog { background: black; }");

    Image2 = new QLabel(this);
    Image2->setAlignment(Qt::AlignCenter);
    Label1 = new QLabel(this);
    Label1->setFixedSize(370, 130);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setStyleSheet("color: white; font-weight: bold;");
    Button1 = new QPushButton("Ok", this);
    Button2 = new QPushButton(QString::fromUtf8("Não"), this);
    Button1->setFixedSize(130, 25);
    Button2->setFixedSize(130, 25);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image2, 1);
    layout->addWidget(Label1, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);

    // Answers with whatever the last ShowDialog set, so one connection serves both "Ok" and "Sim".
    connect(Button1, &QPushButton::clicked, this, [this] { done(resultButton1_); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrNo); });
}

int TForm7::ShowDialog(const QString& text, int kind, int buttons)
{
    // A call made while the dialog is running returns at once and leaves the shown text and
    // buttons as they are.
    if (showing_)
        return mrNone;
    // Any kind other than information or question shows the error picture, including values
    // outside 1 to 3.
    QStyle::StandardPixmap picture = QStyle::SP_MessageBoxCritical;
    if (kind == kInformacao)
        picture = QStyle::SP_MessageBoxInformation;
    else if (kind == kConfirmacao)
        picture = QStyle::SP_MessageBoxQuestion;
    Image2->setPixmap(style()->standardIcon(picture).pixmap(64, 64));
    Label1->setText(text);

    // Example: kBotoesSimNao (3) sets both bits, giving "Sim" (mrYes) beside "Não". kBotaoOk (4)
    // sets neither bit, so a lone "Ok" answers mrOk.
    const bool sim = (buttons & 1) != 0;
    Button1->setText(sim ? "Sim" : "Ok");
    resultButton1_ = sim ? mrYes : mrOk;
    Button2->setVisible((buttons & 2) != 0);

    showing_ = true;
    const int result = RunModal();
    // Cleared after exec returns, so the next call shows normally.
    showing_ = false;
    return result;
}

void TForm7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // When "Não" is shown, keyboard focus starts on it rather than on the positive answer.
    if (!Button2->isHidden())
        Button2->setFocus();
}

int TForm7::RunModal()
{
    // A dialog without a parent is centred on the application's active window, if there is one,
    // before it runs.
    if (parentWidget() == nullptr) {
        if (QWidget* active = QApplication::activeWindow())
            move(active->geometry().center() - rect().center());
    }
    return exec();
}

}  // namespace dvq::ui
