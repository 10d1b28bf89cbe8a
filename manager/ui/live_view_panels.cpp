#include "live_view_panels.h"

#include "dvq/protocol/diagnostics.h"
#include "dvq/protocol/fuelling.h"
#include "dvq/protocol/live_view.h"
#include "dvq/protocol/status.h"

#include <QApplication>
#include <QCheckBox>

#include <exception>

namespace dvq::ui {

namespace {

namespace protocol = dvq::protocol;

constexpr std::string_view kSemAbastecimento = "(0)";
// Only the longer fuelling replies are stored fuellings that the controller
// wants acknowledged.
constexpr std::size_t kAbastecimentoConfirmavel = 33;

QString Texto(const std::string& texto) { return QString::fromStdString(texto); }

QString Dica(protocol::TStatusBico status)
{
    const std::string_view texto = protocol::TextoStatusBico(status);
    return QString::fromUtf8(texto.data(), qsizetype(texto.size()));
}

Figura FiguraStatus(protocol::TStatusBico status)
{
    using S = protocol::TStatusBico;
    switch (status) {
    case S::Abastecendo: return Figura::Abastecendo;
    case S::Bloqueada: return Figura::Bloqueada;
    case S::Livre: return Figura::Livre;
    case S::Pronta: return Figura::Pronta;
    case S::AguardaLiberacao: return Figura::Espera;
    case S::Falha: return Figura::Falha;
    case S::Concluiu: return Figura::Concluiu;
    }
    return Figura::Nenhuma;
}

std::optional<Figura> FiguraTag(char letra)
{
    switch (letra) {
    case 'A': return Figura::TagAbastecendo;
    case 'B': return Figura::TagBloqueada;
    case 'C': return Figura::TagConcluiu;
    case 'L': return Figura::TagLivre;
    case 'E': return Figura::TagEspera;
    default: return std::nullopt;
    }
}

std::optional<Figura> FiguraDiagnostico(char estado, bool sensores)
{
    switch (estado) {
    case 'R': return sensores ? Figura::SensorV : Figura::DiagV;
    case 'F': return sensores ? Figura::SensorX : Figura::DiagX;
    case 'N': return Figura::Vazio;
    case '!': return sensores ? Figura::SensorCadeado : Figura::Cadeado;
    case '?': return sensores ? Figura::SensorInterrogacao : Figura::Interrogacao;
    case 'r': return sensores ? std::nullopt : std::optional(Figura::WirelessOn);
    case 'f': return sensores ? std::nullopt : std::optional(Figura::WirelessOff);
    default: return std::nullopt;
    }
}

// Empties columns first..last of every row after the titles from `from` on.
void LimpaColunas(platform::vcl::TStringGrid& grade, int from, int first, int last)
{
    for (int row = std::max(from, 1); row < grade.RowCount(); ++row)
        for (int column = first; column <= last; ++column)
            grade.SetCell(column, row, QString());
}

}  // namespace

LiveViewPanels::LiveViewPanels(LiveViewSurface surface, LiveViewLink link)
    : surface_(std::move(surface)), link_(std::move(link))
{
}

void LiveViewPanels::ResetDiagnosticos()
{
    ultimoDiagBombas_.reset();
    ultimoDiagSensores_.reset();
}

void LiveViewPanels::WriteAbastecimento(const std::string& resposta)
{
    if (resposta == kSemAbastecimento)
        return;
    if (resposta != ultimoAbastecimento_) {
        ultimoAbastecimento_ = resposta;
        surface_.FormatAb(Texto(resposta));
    }
    if (surface_.CheckBox2->isChecked() && resposta.size() > kAbastecimentoConfirmavel && link_.confirmaAbastecimento)
        link_.confirmaAbastecimento();
}

void LiveViewPanels::WriteVisualiza(const std::string& resposta)
{
    platform::vcl::TStringGrid& grade = *surface_.GridVs;
    const auto visualizacao = protocol::DecodificaVisualizacao(resposta);
    if (!visualizacao)
        return;
    int row = 1;
    for (const protocol::EntradaVisualizacao& entrada : visualizacao->entradas) {
        if (Terminado())
            return;
        if (row >= grade.RowCount())
            grade.SetRowCount(row + 1);
        grade.SetCell(0, row, Texto(entrada.bico));
        grade.SetCell(1, row, Texto(entrada.valor));
        ++row;
    }
    LimpaColunas(grade, row, 0, 1);
}

void LiveViewPanels::WriteVisualizaTag(const std::string& resposta)
{
    platform::vcl::TStringGrid& grade = *surface_.GridVs;
    const auto visualizacao = protocol::DecodificaVisualizacaoTag(resposta);
    if (!visualizacao)
        return;
    int row = 1;
    for (const protocol::EntradaVisualizacaoTag& entrada : visualizacao->entradas) {
        if (Terminado())
            return;
        if (row < grade.RowCount() && grade.Cells(0, row) == Texto(entrada.bico))
            grade.SetCell(2, row, entrada.SemIdentificador() ? QString("NO-ID") : Texto(entrada.tag));
        ++row;
    }
    LimpaColunas(grade, row, 2, 2);
}

void LiveViewPanels::WriteStatus(const std::string& resposta)
{
    try {
        const auto status = protocol::DecodificaStatus(resposta);
        if (!status || status->comprimento <= protocol::kStatusSemLetras)
            return;
        for (int bico = 1; bico <= 32; ++bico) {
            const auto estado = protocol::StatusDaLetra(status->LetraBico(bico));
            if (!estado)
                continue;
            ImageBox* figura = surface_.st[bico - 1];
            figura->SetPicture(FiguraStatus(*estado));
            figura->setToolTip(Dica(*estado));
        }
    } catch (const std::exception&) {
        // A failure while drawing loses one refresh; the next poll redraws.
    }
}

void LiveViewPanels::WriteStatusTgx(const std::string& resposta)
{
    if (resposta.size() != protocol::kTamanhoStatusCompleto || resposta[1] != 'S' ||
        resposta[39] != protocol::kMarcaIdentificador)
        return;
    try {
        const auto status = protocol::DecodificaStatus(resposta, protocol::kMarcaIdentificador);
        if (!status)
            return;
        const QString falha = Dica(protocol::TStatusBico::Falha);
        for (int bico = 1; bico <= 32; ++bico) {
            const char letra = status->LetraBico(bico);
            ImageBox* figura = surface_.tagSt[bico - 1];
            if (const auto tag = FiguraTag(letra))
                figura->SetPicture(*tag);
            figura->setVisible(letra != 'F' && surface_.st[bico - 1]->toolTip() != falha);
        }
    } catch (const std::exception&) {
        QApplication::beep();
    }
}

void LiveViewPanels::WriteDiagnosticos(const std::string& resposta)
{
    if (resposta.size() < 2)
        return;
    if (resposta[1] == protocol::kDiagnosticoBombas)
        DesenhaDiagnosticos(resposta, false);
    else if (resposta[1] == protocol::kDiagnosticoSensores)
        DesenhaDiagnosticos(resposta, true);
}

void LiveViewPanels::DesenhaDiagnosticos(const std::string& resposta, bool sensores)
{
    const auto diagnostico =
        protocol::DecodificaDiagnostico(resposta, sensores ? protocol::kDiagnosticoSensores : protocol::kDiagnosticoBombas);
    if (!diagnostico)
        return;
    std::optional<std::string>& ultimo = sensores ? ultimoDiagSensores_ : ultimoDiagBombas_;
    if (ultimo == diagnostico->texto)
        return;
    auto& figuras = sensores ? surface_.SC : surface_.C;
    auto& rotulos = sensores ? surface_.LabelSC : surface_.LabelC;
    for (std::size_t k = 0; k < diagnostico->entradas.size() && k < figuras.size(); ++k) {
        if (Terminado())
            return;
        const protocol::EntradaDiagnostico& entrada = diagnostico->entradas[k];
        rotulos[k]->setText(entrada.estado == 'N' ? QString()
                                                  : QString(QChar::fromLatin1(entrada.marca)) + " " +
                                                        Texto(entrada.codigo));
        const auto figura = FiguraDiagnostico(entrada.estado, sensores);
        if (figura && figuras[k]->Picture() != *figura)
            figuras[k]->SetPicture(*figura);
        figuras[k]->update();
    }
    ultimo = diagnostico->texto;
}

void LiveViewPanels::WriteWireless(const std::string& resposta)
{
    const auto wireless = protocol::DecodificaDiagnosticoWireless(resposta);
    if (!wireless)
        return;
    for (std::size_t k = 0; k < wireless->niveis.size(); ++k) {
        const protocol::NivelWireless& nivel = wireless->niveis[k];
        surface_.LQI[k]->SetPicture(nivel.qualidade ? FiguraWifi(*nivel.qualidade) : Figura::Vazio);
        surface_.RSSI[k]->SetPicture(nivel.sinal ? FiguraWifi(*nivel.sinal) : Figura::Vazio);
    }
}

}  // namespace dvq::ui
