#include "pages/terminal_page.h"

#include "pages/page_parts.h"

#include "dvq/protocol/nozzle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dvq::ui {

TerminalPage::TerminalPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* kinds = new QGroupBox("Comando", this);
    auto* kindsLayout = new QVBoxLayout(kinds);
    const char* captions[8] = {"Leitura de totais", "Modo de operação", "PRESET", "Comando Manual",
                               "Gravação de totais", "Fator Multiplicador", "Leitura Nro. de série",
                               "Alteração de P. Unitário"};
    for (int i = 0; i < 8; ++i) {
        RadioButton[i] = new QRadioButton(U(captions[i]), kinds);
        kindsLayout->addWidget(RadioButton[i]);
    }
    RadioButton[0]->setChecked(true);
    Memo4 = new QPlainTextEdit(kinds);
    Memo4->setMaximumHeight(60);
    kindsLayout->addWidget(Memo4);
    // One of the three field panels shows at a time, by the kind of command.
    PanBicoModo = new QWidget(kinds);
    auto* bicoModo = new QFormLayout(PanBicoModo);
    comboBicoModo = new QComboBox(PanBicoModo);
    ComboModo = new QComboBox(PanBicoModo);
    ComboModo->addItems({"L - Litros (8)", "$ - Dinheiro", U("U - Preço Unitário"), "P - Ponteiro", "D - Densidade",
                         "l - Litros (10)"});
    bicoModo->addRow("Bico", comboBicoModo);
    bicoModo->addRow("Modo", ComboModo);
    PanBicoValor = new QWidget(kinds);
    auto* bicoValor = new QFormLayout(PanBicoValor);
    ComboBicoVal = new QComboBox(PanBicoValor);
    TextValor = new QLineEdit(PanBicoValor);
    bicoValor->addRow("Bico", ComboBicoVal);
    bicoValor->addRow("Valor", TextValor);
    PanComando = new QWidget(kinds);
    auto* comando = new QFormLayout(PanComando);
    textComando = new QLineEdit(PanComando);
    CheckBox1 = new QCheckBox("Checksum", PanComando);
    comando->addRow("Comando manual", textComando);
    comando->addRow(CheckBox1);
    for (int k = 0; k < 32; ++k) {
        const QString texto = QString::fromStdString(dvq::protocol::TextoListaBico(k / 4 + 1, k % 4 + 1));
        comboBicoModo->addItem(texto);
        ComboBicoVal->addItem(texto);
    }
    for (QWidget* panel : {PanBicoModo, PanBicoValor, PanComando}) {
        panel->layout()->setContentsMargins(0, 0, 0, 0);
        kindsLayout->addWidget(panel);
    }
    PanBicoValor->hide();
    PanComando->hide();
    Button1 = new QPushButton("Envia Comando", kinds);
    kindsLayout->addWidget(Button1);
    kindsLayout->addStretch();
    layout->addWidget(kinds);

    auto* right = new QVBoxLayout;
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    terminalPermanente = new QPlainTextEdit(this);
    terminalPermanente->setReadOnly(true);
    terminalPermanente->hide();
    auto* buttons = new QHBoxLayout;
    Button11 = new QPushButton("Pausar terminal", this);
    Button2 = new QPushButton("Limpar terminal", this);
    buttons->addWidget(Button11);
    buttons->addWidget(Button2);
    buttons->addStretch();
    right->addWidget(Memo1, 1);
    right->addLayout(buttons);
    layout->addLayout(right, 1);
}

void TerminalPage::InicializaGraphics() { terminalPermanente->clear(); }

void TerminalPage::SetButtons(bool enabled)
{
    for (QPushButton* botao : {Button1, Button11})
        botao->setEnabled(enabled);
}

void TerminalPage::MostraLinha(const QString& linha, bool terminalAtivo)
{
    if (terminalAtivo)
        Memo1->appendPlainText(linha);
    terminalPermanente->appendPlainText(linha);
}

}  // namespace dvq::ui
