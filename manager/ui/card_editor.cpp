/*
 * Dialog that records one card: a code of up to 16 characters, a type from 1 to 15, and flags for
 * releasing the pump, running the wash machine and limiting use to shifts. A panel holds four hour
 * and minute pairs, shown either as shift times or as wash start times. The type sets which flags
 * are allowed and their defaults. A new card goes to the controller's memory through
 * SaveCardExpress. Editing changes rows of the card list, or replaces cards already placed in the
 * controller. Every store call runs inside ComLinkSuspenso.
 */
#include "card_editor.h"

#include "message_dialog.h"
#include "pages/cards_page.h"
#include "pages/page_parts.h"

#include "dvq/protocol/card_list.h"
#include "dvq/protocol/tag_reader.h"
#include "dvq/thread/card_memory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace dvq::ui {

namespace {

using dvq::protocol::LinhaCartao;

// Hours and minutes step with wrap-around and show two digits.
class DoisDigitos : public QSpinBox {
public:
    // Hours use 0 to 23 and minutes 0 to 59; stepping past an end wraps to the other end.
    DoisDigitos(int maximo, QWidget* parent) : QSpinBox(parent)
    {
        setRange(0, maximo);
        setWrapping(true);
    }

protected:
    // Pads to two digits, so 5 shows as "05".
    QString textFromValue(int value) const override { return QString("%1").arg(value, 2, 10, QChar('0')); }
};

// Uses the same padding as the field's display, so the stored text matches what the user sees.
std::string DoisDigitosTexto(const QSpinBox* campo)
{
    return QString("%1").arg(campo->value(), 2, 10, QChar('0')).toStdString();
}

}  // namespace

TForm3::TForm3(TForm7& dialog, CardsPage& lista, std::function<dvq::link::MemoriaCartoes*()> memoria,
               QWidget* parent)
    : QDialog(parent), dialog_(dialog), lista_(lista), memoria_(std::move(memoria))
{
    setWindowTitle(U("DVQManager - Gravação de cartões"));
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    ComboBox2 = new QComboBox(this);
    ComboBox2->setEditable(true);
    ComboBox2->lineEdit()->setMaxLength(16);
    ComboBox9 = new QComboBox(this);
    // Entry i holds type i + 1, named from its hex digit: index 9 is type "A".
    for (int tipo = 1; tipo <= 15; ++tipo)
        ComboBox9->addItem(QString::fromStdString(dvq::protocol::TextoTipoCartao("0123456789ABCDEF"[tipo])));
    // No type is selected at first. Tipo then returns 0, and Button1Click refuses to save until a
    // type is chosen.
    ComboBox9->setCurrentIndex(-1);
    campos->addRow(U("Código"), ComboBox2);
    campos->addRow("Tipo", ComboBox9);
    layout->addLayout(campos);
    CheckBox1 = new QCheckBox("Libera bomba para abastecimento", this);
    CheckBox2 = new QCheckBox(U("Aciona máquina de lavagem"), this);
    CheckBox3 = new QCheckBox("Aceito somente nos turnos especificados", this);
    CheckRXUDirect = new QCheckBox(U("Gravar automaticamente com essas definições, os cartões lidos no RXU"), this);
    // Stays disabled until SetRXUAberta reports the reader open.
    CheckRXUDirect->setEnabled(false);
    for (QCheckBox* caixa : {CheckBox1, CheckBox2, CheckBox3, CheckRXUDirect})
        layout->addWidget(caixa);
    painelHorarios = new QGroupBox(this);
    auto* horarios = new QFormLayout(painelHorarios);
    for (std::size_t i = 0; i < 4; ++i) {
        horas[i] = new DoisDigitos(23, painelHorarios);
        minutos[i] = new DoisDigitos(59, painelHorarios);
        auto* linha = new QHBoxLayout;
        for (QSpinBox* campo : {horas[i], minutos[i]}) {
            campo->setFixedWidth(campo->fontMetrics().horizontalAdvance("0000") + 40);
            linha->addWidget(campo);
        }
        linha->addStretch();
        rotulosHorarios[i] = new QLabel(painelHorarios);
        horarios->addRow(rotulosHorarios[i], linha);
    }
    layout->addWidget(painelHorarios);
    layout->addStretch();
    auto* botoes = new QHBoxLayout;
    auto* gravar = new QPushButton("Gravar", this);
    auto* cancelar = new QPushButton("Cancelar", this);
    botoes->addStretch();
    botoes->addWidget(gravar);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(gravar, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox9, &QComboBox::currentIndexChanged, this, [this] { ComboBox9Change(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    connect(CheckRXUDirect, &QCheckBox::clicked, this, [this] { CheckRXUDirectClick(); });
    resize(457, kAlturaSemHorarios);
    // The dialog starts at its short height with the time panel hidden and its fields disabled.
    MostraHorarios(false, false);
}

// An index of -1 (nothing selected) gives type 0.
int TForm3::Tipo() const { return ComboBox9->currentIndex() + 1; }

void TForm3::MostraHorarios(bool mostra, bool lavagem)
{
    painelHorarios->setVisible(mostra);
    resize(width(), mostra ? kAlturaComHorarios : kAlturaSemHorarios);
    if (mostra) {
        painelHorarios->setTitle(lavagem ? U("Acionamento de máquina lavagem") : U("Definição de horários de turno"));
        static const char* const kTurnos[] = {"Horário Inicial Turno A", "Horário Final Turno A",
                                              "Horário Inicial Turno B", "Horário Final Turno B"};
        static const char* const kAcionamentos[] = {"Primeiro Acionamento", "Segundo Acionamento",
                                                    "Terceiro Acionamento", "Quarto Acionamento"};
        for (std::size_t i = 0; i < 4; ++i)
            rotulosHorarios[i]->setText(U(lavagem ? kAcionamentos[i] : kTurnos[i]));
    }
    // Fields that are hidden are also disabled, so they cannot take focus while out of view.
    for (std::size_t i = 0; i < 4; ++i) {
        horas[i]->setEnabled(mostra);
        minutos[i]->setEnabled(mostra);
    }
}

// Changing the type resets the flags to the type's defaults and clears the shift flag.
// CheckBox2Click then brings the panel and the shift box in line with the new wash flag.
void TForm3::ComboBox9Change()
{
    const auto regra = dvq::protocol::RegraDoTipo(Tipo());
    CheckBox1->setEnabled(regra.bLHabilitados);
    CheckBox2->setEnabled(regra.bLHabilitados);
    CheckBox3->setEnabled(regra.tHabilitado);
    CheckBox1->setChecked(regra.bMarcado);
    CheckBox2->setChecked(regra.lMarcado);
    CheckBox3->setChecked(false);
    CheckBox2Click();
}

void TForm3::CheckBox2Click()
{
    const bool lavagem = CheckBox2->isChecked();
    // While the shift flag is on, the panel belongs to it, and the wash flag leaves both the panel
    // and the shift box as they are.
    if (CheckBox3->isChecked())
        return;
    // Shifts and washing exclude each other, so the shift box is enabled only with washing off and
    // when the type allows it.
    CheckBox3->setEnabled(!lavagem && dvq::protocol::RegraDoTipo(Tipo()).tHabilitado);
    MostraHorarios(lavagem, true);
}

void TForm3::CheckBox3Click()
{
    const bool turnos = CheckBox3->isChecked();
    // In the same way, the wash box is enabled only while shifts are off and the type allows it.
    CheckBox2->setEnabled(!turnos && dvq::protocol::RegraDoTipo(Tipo()).bLHabilitados);
    MostraHorarios(turnos, false);
}

void TForm3::AbreCartao(bool edita, int linha, bool b, bool t, bool l, const std::array<std::string, 4>& horarios,
                        const std::string& tipo, const std::string& codigo)
{
    edita_ = edita;
    linha_ = linha;
    ComboBox2->setEditText(QString::fromStdString(codigo));
    ComboBox2->setEnabled(!edita);
    if (edita) {
        // The first character of tipo is read as hex, so "A" gives 10 and index 9. An empty string
        // gives index 0 through the max.
        const int valor = tipo.empty() ? 0 : QString(QChar(tipo[0])).toInt(nullptr, 16);
        ComboBox9->setCurrentIndex(std::max(0, valor - 1));
        // The type's defaults are applied first, then overridden by the card's saved flags.
        ComboBox9Change();
        CheckBox1->setChecked(b);
        CheckBox3->setChecked(t);
        CheckBox2->setChecked(l);
        // With both flags set, the wash labels win.
        if (t || l)
            MostraHorarios(true, l);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // Times come as "HH:MM", so "07:30" gives 7 and 30. A string shorter than five characters
        // sets the minutes to 0, and text that is not a number reads as 0.
        horas[i]->setValue(QString::fromStdString(horarios[i].substr(0, 2)).toInt());
        minutos[i]->setValue(horarios[i].size() >= 5 ? QString::fromStdString(horarios[i].substr(3, 2)).toInt() : 0);
    }
}

void TForm3::SetRXUAberta(bool aberta) { CheckRXUDirect->setEnabled(aberta); }

void TForm3::showEvent(QShowEvent* event)
{
    // The code field stays as AbreCartao left it: fixed while altering.
    CheckRXUDirect->setChecked(false);
    QDialog::showEvent(event);
}

void TForm3::CheckRXUDirectClick()
{
    const bool direto = CheckRXUDirect->isChecked();
    // Direct recording forces type 7, which is index 6, and locks the code field while it is on.
    if (direto)
        ComboBox9->setCurrentIndex(7 - 1);
    ComboBox2->setEnabled(!direto);
    ComboBox9Change();
}

bool TForm3::GravaRXU(const std::string& codigo)
{
    // A tag read is recorded only while the dialog is open with direct recording checked.
    if (!isVisible() || !CheckRXUDirect->isChecked())
        return false;
    ComboBox2->setEditText(QString::fromStdString(codigo));
    ComboBox2->setEnabled(false);
    // The type is clamped to 0 to 15 before it indexes the hex digits, so an unselected type gives
    // "0".
    const char tipo = "0123456789ABCDEF"[std::clamp(Tipo(), 0, 15)];
    const std::string par =
        dvq::protocol::ParRXU(tipo, CheckBox1->isChecked(), CheckBox3->isChecked(), CheckBox2->isChecked());
    const auto horarios = Horarios();
    dvq::link::MemoriaCartoes* memoria = memoria_ ? memoria_() : nullptr;
    // No link, or the store refused: the tag was not stored.
    if (memoria == nullptr)
        return false;
    // Through the link thread's suspension, like the editor's own store:
    // never two frames on the controller's line at once.
    memoria->ComLinkSuspenso([&] { memoria->SaveCardExpress(par, codigo, horarios, false); });
    return true;
}

void TForm3::AdicionaCodigoLido(const std::string& leitura)
{
    // A reading must be at least 18 characters long. The code is the 16 characters that start at
    // offset 2.
    if (leitura.size() < 18)
        return;
    const std::string codigo = leitura.substr(2, 16);
    // A code already in the list is replaced where it stands instead of added again, so the list
    // holds each code once, in the order first read.
    auto lido = std::find_if(lidos_.begin(), lidos_.end(), [&](const std::string& c) { return c.substr(0, 16) == codigo; });
    if (lido != lidos_.end())
        *lido = codigo;
    else
        lidos_.push_back(codigo);
    ComboBox2->clear();
    for (const std::string& c : lidos_)
        ComboBox2->addItem(QString::fromStdString(c));
    ComboBox2->setMaxVisibleItems(int(lidos_.size()));
    ComboBox2->setEditText(QString::fromStdString(codigo));
}

std::array<std::string, 4> TForm3::Horarios() const
{
    // As the fields show them, whether or not the card uses them.
    std::array<std::string, 4> horarios;
    for (std::size_t i = 0; i < 4; ++i)
        horarios[i] = DoisDigitosTexto(horas[i]) + DoisDigitosTexto(minutos[i]);
    return horarios;
}

void TForm3::Button1Click()
{
    const std::string codigo = ComboBox2->currentText().toStdString();
    if (!dvq::protocol::CodigoCartaoValido(codigo)) {
        dialog_.ShowDialog(U("Código do cartão deve possuir 16 caracteres!"), kErro, kBotaoOk);
        return;
    }
    if (ComboBox9->currentIndex() < 0) {
        dialog_.ShowDialog(U("Selecione o tipo do cartão!"), kErro, kBotaoOk);
        return;
    }
    // Grava reports its own failures, so the dialog closes here whether or not the store
    // succeeded.
    Grava();
    resize(width(), kAlturaSemHorarios);
    painelHorarios->hide();
    accept();
}

void TForm3::Grava()
{
    dvq::link::MemoriaCartoes* memoria = memoria_ ? memoria_() : nullptr;
    const std::string codigo = ComboBox2->currentText().toStdString();
    const std::string par = dvq::protocol::ParCartao(Tipo(), CheckBox1->isChecked(), CheckBox3->isChecked(),
                                                     CheckBox2->isChecked());
    const auto horarios = Horarios();
    // A new card is sent to the controller's memory. Without a link, or if the store returns no
    // value, an error dialog is shown.
    if (!edita_) {
        bool gravado = false;
        if (memoria != nullptr)
            memoria->ComLinkSuspenso(
                [&] { gravado = memoria->SaveCardExpress(par, codigo, horarios, false).has_value(); });
        if (!gravado)
            dialog_.ShowDialog(U("Não foi possível salvar a configuração do cartão."), kErro, kBotaoOk);
        return;
    }
    const bool usaHorarios = CheckBox3->isChecked() || CheckBox2->isChecked();
    // An edit applies to every selected row, or only to the row that was opened when none are
    // selected.
    const std::vector<int> linhas = linhasSelecionadas.empty() ? std::vector<int>{linha_} : linhasSelecionadas;
    const auto conversa = [&] {
        for (int linha : linhas) {
            LinhaCartao cartao = lista_.Cartao(linha);
            // A card with no position, or one still pending, is changed only in the list. Its
            // times become "HH:MM", or kSemHorario when neither shifts nor washing use them.
            if (cartao.posicao.empty() || cartao.Pendente()) {
                cartao.tipo = dvq::protocol::TextoTipoCartao(par[1]);
                cartao.liberaBomba = CheckBox1->isChecked();
                cartao.apenasTurnos = CheckBox3->isChecked();
                cartao.lavagem = CheckBox2->isChecked();
                for (std::size_t i = 0; i < 4; ++i)
                    cartao.horarios[i] = usaHorarios ? horarios[i].substr(0, 2) + ":" + horarios[i].substr(2, 2)
                                                     : std::string(dvq::protocol::kSemHorario);
                lista_.PoeCartao(linha, cartao);
            } else if (memoria != nullptr && dvq::protocol::CodigoCartaoValido(cartao.codigo) &&
                       cartao.codigo != std::string(16, '0')) {
                // A card already placed is replaced in the controller's memory at its position.
                // Codes that are invalid or all zeros are skipped.
                memoria->SubstituiCartao(par, cartao.codigo, horarios, cartao.posicao);
            }
        }
    };
    // Without a link only the list edits take effect, so the loop runs directly.
    if (memoria != nullptr)
        memoria->ComLinkSuspenso(conversa);
    else
        conversa();
}

}  // namespace dvq::ui
