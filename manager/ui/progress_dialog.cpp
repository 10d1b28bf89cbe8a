#include "progress_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace dvq::ui {

TForm5::TForm5(platform::Clock& clock, QWidget* parent) : QDialog(parent), clock_(clock)
{
    setWindowTitle("DVQManager r7q - Aguarde");
    Label1 = new QLabel("Aguarde", this);
    ProgressBar1 = new QProgressBar(this);
    Button29 = new QPushButton("Parar", this);
    Button1 = new QPushButton("Detalhes >>", this);
    Panel1 = new QWidget(this);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setReadOnly(true);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Memo1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button29);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    layout->addWidget(Panel1, 1);

    Timer1 = new platform::vcl::TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(kVigiaMs);
    Timer1->OnTimer = [this] { Timer1Timer(); };

    connect(Button29, &QPushButton::clicked, this, [this] { Button29Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm5::SetMaximo(int maximo)
{
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximum(maximo);
}

void TForm5::Progresso(int posicao, const QString& texto, std::uint32_t milissegundos)
{
    Timer1->SetEnabled(false);
    ProgressBar1->setValue(posicao);
    if (!texto.isEmpty())
        Memo1->appendPlainText(texto + " " + QString::number(milissegundos) + " ms");
    Timer1->SetEnabled(true);
}

void TForm5::Conclui()
{
    ProgressBar1->setValue(ProgressBar1->maximum());
    clock_.Sleep(std::chrono::milliseconds(1000));
    close();
}

int TForm5::GetMaximo()
{
    ProgressBar1->repaint();
    return ProgressBar1->maximum();
}

int TForm5::GetPosicao() const { return ProgressBar1->value(); }

void TForm5::FormShow()
{
    resize(490, kAltura);
    ProgressBar1->setValue(0);
    Panel1->hide();
    Memo1->clear();
    Button1->setText("Detalhes >>");
}

void TForm5::FormClose()
{
    Timer1->SetEnabled(false);
    Button29->setEnabled(true);
    Button29->show();
    ProgressBar1->setValue(0);
    Memo1->clear();
}

void TForm5::Timer1Timer()
{
    Timer1->SetEnabled(false);
    close();
}

void TForm5::Button29Click()
{
    clock_.Sleep(std::chrono::milliseconds(1000));
    close();
}

void TForm5::Button1Click()
{
    if (Button1->text() == "Detalhes >>") {
        Button1->setText("Detalhes <<");
        resize(width(), kAlturaDetalhes);
        Panel1->show();
    } else {
        Button1->setText("Detalhes >>");
        resize(width(), kAltura);
        Panel1->hide();
    }
}

void TForm5::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TForm5::hideEvent(QHideEvent* event)
{
    FormClose();
    QDialog::hideEvent(event);
}

}  // namespace dvq::ui
