/*
 * Builds the terminal page: eight radio buttons choose a kind of command, which shows one of three
 * field panels; "Envia Comando" builds the command text from those fields and sends it through the
 * link, and the reply comes back into Relata as a report in Memo4. Every line of the exchange
 * reaches MostraLinha, which feeds the visible terminal only while it runs and the hidden
 * permanent copy always. The link is looked up through a callback on each use, so the page works
 * while no link exists and then does nothing.
 */
#include "pages/terminal_page.h"

#include "grid_lines.h"
#include "link_control.h"
#include "pages/page_parts.h"

#include "dvq/protocol/command_report.h"
#include "dvq/protocol/commands.h"
#include "platform/text/cp1252.h"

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

TerminalPage::TerminalPage(std::function<LinkControl*()> link, QWidget* parent)
    : QWidget(parent), link_(std::move(link))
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
    // Tall enough for a whole report: its first line says how it went.
    Memo4->setFixedHeight(Memo4->fontMetrics().lineSpacing() * 5 + 2 * Memo4->frameWidth() +
                          int(Memo4->document()->documentMargin() * 2));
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
    // The two nozzle combos hold the same 32 entries in position order, channel k/4+1 and nozzle
    // k%4+1, so both index the same way.
    for (int k = 0; k < 32; ++k) {
        const QString texto = QString::fromStdString(dvq::protocol::TextoListaBico(k / 4 + 1, k % 4 + 1));
        comboBicoModo->addItem(texto);
        ComboBicoVal->addItem(texto);
    }
    for (QWidget* panel : {PanBicoModo, PanBicoValor, PanComando}) {
        panel->layout()->setContentsMargins(0, 0, 0, 0);
        kindsLayout->addWidget(panel);
    }
    // The start state matches kind 0, "Leitura de totais", which uses the nozzle and mode panel.
    PanBicoValor->hide();
    PanComando->hide();
    Button1 = new QPushButton("Envia Comando", kinds);
    kindsLayout->addWidget(Button1);
    kindsLayout->addStretch();
    layout->addWidget(kinds);

    auto* right = new QVBoxLayout;
    Memo1 = new ListaDeLinhas(kLinhasMaximas, this);
    terminalPermanente = new ListaDeLinhas(kLinhasMaximas, this);
    // The permanent copy is never shown on this page; it only collects every line that MostraLinha
    // passes to it.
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

    for (int i = 0; i < 8; ++i)
        connect(RadioButton[i], &QRadioButton::clicked, this, [this, i] { RadioButtonClick(i); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Any change to the terminal text, new lines or a clear, enables "Limpar terminal"; nothing in
    // this file disables it again.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Button2->setEnabled(true); });
}

// Clears only the permanent copy; the visible terminal keeps its lines.
void TerminalPage::InicializaGraphics() { terminalPermanente->clear(); }

void TerminalPage::SetButtons(bool enabled)
{
    // Only sending and pausing depend on the link; "Limpar terminal" is left as it is.
    for (QPushButton* botao : {Button1, Button11})
        botao->setEnabled(enabled);
}

void TerminalPage::MostraLinha(const QString& linha, bool terminalAtivo)
{
    // Lines that arrive while the terminal is paused go only to the permanent copy and never show
    // up in Memo1 afterwards.
    if (terminalAtivo)
        Memo1->Acrescenta(linha);
    terminalPermanente->Acrescenta(linha);
}

namespace {

// The order matches the radio buttons, so a button index can be used as a Tipo.
enum Tipo { Totais, Modo, Preset, Manual, GravaTotais, Fator, NumeroSerie, PrecoUnitario };

struct Preparo {
    const char* aviso;
    QWidget* TerminalPage::*painel;
    const char* valor;   // the value field's text, its length the field's limit
};

// Turns widget text into the controller's 8-bit text by going through UTF-8 and then Cp1252.
std::string Texto(const QString& texto) { return platform::text::Utf8ToCp1252(texto.toStdString()); }

}  // namespace

int TerminalPage::TipoMarcado() const
{
    for (int i = 0; i < 8; ++i)
        if (RadioButton[i]->isChecked())
            return i;
    // With no button checked the kind falls back to totals.
    return Totais;
}

void TerminalPage::RadioButtonClick(int tipo)
{
    // Indexed by Tipo: the hint, the panel to show and a zero template whose length limits
    // TextValor: six digits for preset and factor, eight for writing totals, four for unit price.
    static const Preparo preparos[8] = {
        {"Preencha os campos: Bico e Modo.", &TerminalPage::PanBicoModo, nullptr},
        {"Preencha os campos: Bico e Modo.", &TerminalPage::PanBicoModo, nullptr},
        {"Preencha os campos: Bico e Valor.", &TerminalPage::PanBicoValor, "000000"},
        {"Preencha o campo: Comando manual.", &TerminalPage::PanComando, nullptr},
        {"Preencha os campos: Bico e Valor.", &TerminalPage::PanBicoValor, "00000000"},
        {"Preencha os campos: Bico e Valor.", &TerminalPage::PanBicoValor, "000000"},
        {"Sem campos a serem preenchidos.", nullptr, nullptr},
        {"Preencha os campos: Bico e Valor.", &TerminalPage::PanBicoValor, "0000"},
    };
    const Preparo& preparo = preparos[tipo];
    RadioButton[tipo]->setChecked(true);
    Memo4->setPlainText(U(preparo.aviso));
    for (QWidget* painel : {PanBicoModo, PanBicoValor, PanComando})
        painel->setVisible(preparo.painel != nullptr && painel == this->*preparo.painel);
    // The mode list is rebuilt only for totals and mode; the other kinds leave whatever items it
    // held last.
    if (tipo == Totais) {
        ComboModo->clear();
        ComboModo->addItems({"L - Litros", U("U - Preço Unitário"), "P - Ponteiro", "D - Densidade"});
        ComboModo->setCurrentIndex(0);
    } else if (tipo == Modo) {
        ComboModo->clear();
        ComboModo->addItems({"B - Bloqueia", "L - Libera", "A - Abastece", "P - Pausa", "S - Stop", "H - Habilita",
                             "I - Desabilita", "W - Wireless On", "w - Wireless Off"});
        ComboModo->setCurrentIndex(0);
    }
    // Only kinds with a template reset the value, so switching between them drops what was typed.
    if (preparo.valor != nullptr) {
        TextValor->setMaxLength(int(std::string_view(preparo.valor).size()));
        TextValor->setText(preparo.valor);
    }
}

void TerminalPage::Button1Click()
{
    // With no callback or no open link the click does nothing, and Memo4 keeps its text.
    LinkControl* link = link_ ? link_() : nullptr;
    if (link == nullptr)
        return;
    Memo4->clear();
    const int tipo = TipoMarcado();
    // Totals and mode take the nozzle from the nozzle and mode panel; the other kinds use the
    // nozzle and value panel.
    const std::string bico =
        protocol::BicoDigitado(Texto((tipo == Totais || tipo == Modo ? comboBicoModo : ComboBicoVal)->currentText()));
    // The mode letter is the first byte of the chosen item, e.g. "L - Litros" gives "L" and "$ -
    // Dinheiro" gives "$".
    const std::string letra = Texto(ComboModo->currentText()).substr(0, 1);
    // Pads the value on the left with zeros and writes it back so the field shows what is sent:
    // "125" with width 6 becomes "000125"; longer text is left as it is.
    const auto preenche = [this](int largura) {
        QString valor = TextValor->text();
        if (valor.size() < largura)
            valor = QString(largura - valor.size(), '0') + valor;
        TextValor->setText(valor);
        return Texto(valor);
    };
    std::string comando;
    // Each kind gets the general wait except the serial number read, which gets kTempoNumeroSerie.
    std::uint32_t tempo = kTempoComando;
    switch (tipo) {
    case Totais: comando = protocol::ComandoTotais(bico, letra); break;
    case Modo: comando = protocol::ComandoModo(bico, letra); break;
    case Preset: comando = protocol::ComandoPreset(bico, preenche(6)); break;
    case Manual:
        // With checksum, the typed text goes through ComandoManual and back into the field, and
        // the command is then read from the field, so the user sees exactly what went out.
        if (CheckBox1->isEnabled() && CheckBox1->isChecked())
            textComando->setText(QString::fromStdString(
                platform::text::Cp1252ToUtf8(protocol::ComandoManual(Texto(textComando->text()), true))));
        comando = Texto(textComando->text());
        break;
    case GravaTotais: {
        const auto montado = protocol::ComandoGravaEncerrante(bico, preenche(8));
        // Building the write-totals command can fail; its error text goes to Memo4 and nothing is
        // sent.
        if (!montado) {
            Memo4->setPlainText(QString::fromUtf8(montado.erro.data(), qsizetype(montado.erro.size())));
            return;
        }
        comando = montado.texto;
        break;
    }
    case Fator: comando = protocol::ComandoFatorMultiplicador(bico, preenche(6)); break;
    case NumeroSerie:
        comando = protocol::ComandoNumeroSerie();
        tempo = kTempoNumeroSerie;
        break;
    // The remaining kind is unit price, and unlike the others its value is sent without zero
    // padding.
    default: comando = protocol::ComandoPrecoUnitario(bico, Texto(TextValor->text())); break;
    }
    // The reply arrives later in Relata with both texts in the controller's 8-bit encoding.
    link->EnviaComandoRelatorio(comando, tempo, [this](const std::string& c, const std::string& r) { Relata(c, r); });
}

void TerminalPage::Relata(const std::string& comando, const std::string& resposta)
{
    Memo4->clear();
    using platform::text::Cp1252ToUtf8;
    // The report uses the kind checked when the reply arrives, read through TipoMarcado.
    const auto linhas = protocol::RelatorioComando(static_cast<protocol::TipoTerminal>(TipoMarcado()),
                                                   Cp1252ToUtf8(comando), Cp1252ToUtf8(resposta));
    for (const std::string& linha : linhas)
        Memo4->appendPlainText(QString::fromStdString(linha));
    // The cursor goes back to the start so the first report line stays in view.
    Memo4->moveCursor(QTextCursor::Start);
}

void TerminalPage::Button11Click()
{
    LinkControl* link = link_ ? link_() : nullptr;
    if (link == nullptr)
        return;
    // The caption holds the state: "Pausar" pauses and becomes "Continuar"; any other caption
    // continues and becomes "Pausar".
    if (Button11->text() == "Pausar") {
        link->PauseTerminal();
        Button11->setText("Continuar");
    } else {
        link->ContinueTerminal();
        Button11->setText("Pausar");
    }
}

void TerminalPage::Button2Click()
{
    // Only the visible terminal is cleared; the permanent copy keeps its lines.
    Memo1->clear();
    DevolveMemoriaLivre();
}

}  // namespace dvq::ui
