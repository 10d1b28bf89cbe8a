/*
 * Builds the waiting dialog's widgets and toggles its details panel. The Detalhes button's caption
 * is the only record of whether the panel is open.
 */
#include "waiting_dialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace dvq::ui {

DialogoAguarde::DialogoAguarde(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("DVQManager r7q - Aguarde");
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
    layout_ = new QVBoxLayout(this);
    layout_->addWidget(ProgressBar1);
    layout_->addLayout(buttons);
    // Stretch factor 1 gives the details panel the height that is added when the dialog grows to
    // kAlturaDetalhes.
    layout_->addWidget(Panel1, 1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void DialogoAguarde::MostraFechado()
{
    resize(490, kAltura);
    ProgressBar1->setValue(0);
    Panel1->hide();
    Memo1->clear();
    Button1->setText("Detalhes >>");
}

void DialogoAguarde::Button1Click()
{
    // The caption decides the action. ">>" means closed, so a click opens the panel and grows the
    // dialog; "<<" shrinks it back to kAltura. The width is kept either way.
    const bool mostra = Button1->text() == "Detalhes >>";
    Button1->setText(mostra ? "Detalhes <<" : "Detalhes >>");
    resize(width(), mostra ? kAlturaDetalhes : kAltura);
    Panel1->setVisible(mostra);
}

}  // namespace dvq::ui
