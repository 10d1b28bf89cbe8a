/*
 * Turns decoded poll replies into the live view: grid cells on GridVs, pictures and tooltips on
 * the per-nozzle image boxes, and label texts on the diagnostics page, all reached through the
 * LiveViewSurface. The fuelling text and each diagnostics kind are compared with what was last
 * drawn, so a repeat skips the redraw, and the grid and diagnostics loops poll Terminado to stop
 * early while the link thread is being ended. The two status writers catch std::exception so that
 * one failed refresh does not escape.
 */
#include "live_view_panels.h"

#include "platform/text/cp1252.h"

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

QString Texto(const std::string& texto) { return QString::fromStdString(texto); }

QString Dica(protocol::TStatusBico status)
{
    const std::string_view texto = protocol::TextoStatusBico(status);
    // The view's size is passed along, so the text need not end in a null.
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
    // A status that no case matches gets Figura::Nenhuma.
    return Figura::Nenhuma;
}

std::optional<Figura> FiguraTag(protocol::TStatusTag status)
{
    using T = protocol::TStatusTag;
    switch (status) {
    case T::Abastecendo: return Figura::TagAbastecendo;
    case T::Bloqueada: return Figura::TagBloqueada;
    case T::Concluiu: return Figura::TagConcluiu;
    case T::Livre: return Figura::TagLivre;
    case T::Espera: return Figura::TagEspera;
    // No picture for a failed tag: WriteStatusTgx keeps the old one and hides the box.
    case T::Falha: return std::nullopt;
    }
    return std::nullopt;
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
    // Any other letter gives no picture, and WriteDiagnosticos then leaves the box's picture as it
    // was; 'r' and 'f' give one only on the pump page.
    default: return std::nullopt;
    }
}

// Empties columns first..last of every row after the titles from `from` on.
void LimpaColunas(platform::vcl::TStringGrid& grade, int from, int first, int last)
{
    // Row 0 holds the titles, so it is never emptied, even when from is 0.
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

void LiveViewPanels::WriteAbastecimento(const protocol::RespostaAbastecimento& resposta)
{
    // An empty reply draws nothing and is not acknowledged.
    if (resposta.Nenhum())
        return;
    if (resposta.texto != ultimoAbastecimento_) {
        ultimoAbastecimento_ = resposta.texto;
        // The controller's 8-bit text, one character per byte, so that a
        // noisy byte cannot move the fields after it.
        surface_.FormatAb(QString::fromStdString(platform::text::Cp1252ToUtf8(resposta.texto)));
    }
    // The acknowledgement is checked on every reply, repeated ones included, and needs the box
    // checked, a confirmable reply and a callback.
    if (surface_.CheckBox2->isChecked() && resposta.Confirmavel() && link_.confirmaAbastecimento)
        link_.confirmaAbastecimento();
}

void LiveViewPanels::WriteVisualiza(const protocol::TVisualizacao& visualizacao)
{
    platform::vcl::TStringGrid& grade = *surface_.GridVs;
    int row = 1;
    for (const protocol::EntradaVisualizacao& entrada : visualizacao.entradas) {
        if (Terminado())
            return;
        // The grid grows by one row for each entry beyond its rows.
        if (row >= grade.RowCount())
            grade.SetRowCount(row + 1);
        // A row that now shows another nozzle drops the tag of the one before.
        if (grade.Cells(0, row) != Texto(entrada.bico))
            grade.SetCell(2, row, QString());
        grade.SetCell(0, row, Texto(entrada.bico));
        grade.SetCell(1, row, Texto(entrada.valor));
        ++row;
    }
    // E.g. three entries fill rows 1 to 3 and empty columns 0 and 1 from row 4 on; the tag column
    // is left to WriteVisualizaTag. An early return skips this.
    LimpaColunas(grade, row, 0, 1);
}

void LiveViewPanels::WriteVisualizaTag(const protocol::TVisualizacaoTag& visualizacao)
{
    platform::vcl::TStringGrid& grade = *surface_.GridVs;
    // Each tag goes beside its own nozzle, wherever the value list put it; a
    // row whose nozzle has no tag in the reply shows none.
    std::vector<bool> comTag(std::size_t(std::max(grade.RowCount(), 1)), false);
    for (const protocol::EntradaVisualizacaoTag& entrada : visualizacao.entradas) {
        if (Terminado())
            return;
        const QString bico = Texto(entrada.bico);
        // Only the first row showing this nozzle gets its tag.
        for (int row = 1; row < grade.RowCount(); ++row) {
            if (grade.Cells(0, row) != bico)
                continue;
            grade.SetCell(2, row, entrada.SemIdentificador() ? QString("NO-ID") : Texto(entrada.tag));
            comTag[std::size_t(row)] = true;
            break;
        }
    }
    // Skipped when Terminado cut the loop short, so earlier tags may stay.
    for (int row = 1; row < grade.RowCount(); ++row)
        if (!comTag[std::size_t(row)])
            grade.SetCell(2, row, QString());
}

void LiveViewPanels::WriteStatus(const protocol::TStatusBicos& status)
{
    try {
        for (std::size_t k = 0; k < status.bicos.size(); ++k) {
            const auto& estado = status.bicos[k];
            // An absent state leaves that nozzle's picture and tooltip as they were.
            if (!estado)
                continue;
            ImageBox* figura = surface_.st[k];
            figura->SetPicture(FiguraStatus(*estado));
            figura->setToolTip(Dica(*estado));
        }
    } catch (const std::exception&) {
        // A failure while drawing loses one refresh; the next poll redraws.
    }
}

void LiveViewPanels::WriteStatusTgx(const protocol::TStatusTgx& status)
{
    try {
        const QString falha = Dica(protocol::TStatusBico::Falha);
        for (std::size_t k = 0; k < status.bicos.size(); ++k) {
            const auto& estado = status.bicos[k];
            ImageBox* figura = surface_.tagSt[k];
            if (estado) {
                if (const auto tag = FiguraTag(*estado))
                    figura->SetPicture(*tag);
            }
            // Shown unless the tag failed or WriteStatus last drew this nozzle as failed, found by
            // its tooltip; an absent tag state still takes this test.
            figura->setVisible(estado != protocol::TStatusTag::Falha && surface_.st[k]->toolTip() != falha);
        }
    } catch (const std::exception&) {
        // Boxes after the one that threw keep their earlier state until the next reply.
        QApplication::beep();
    }
}

void LiveViewPanels::WriteDiagnosticos(const protocol::TDiagnostico& diagnostico)
{
    const bool sensores = diagnostico.letra == protocol::kDiagnosticoSensores;
    std::optional<std::string>& ultimo = sensores ? ultimoDiagSensores_ : ultimoDiagBombas_;
    // After ResetDiagnosticos the empty optional equals no text, so the next reply is drawn in
    // full.
    if (ultimo == diagnostico.texto)
        return;
    auto& figuras = sensores ? surface_.SC : surface_.C;
    auto& rotulos = sensores ? surface_.LabelSC : surface_.LabelC;
    for (std::size_t k = 0; k < diagnostico.entradas.size() && k < figuras.size(); ++k) {
        // Returning before ultimo is set makes the same reply draw again next time.
        if (Terminado())
            return;
        const protocol::EntradaDiagnostico& entrada = diagnostico.entradas[k];
        // E.g. state 'N' empties the label; otherwise mark 'A' with code "07" reads "A 07".
        rotulos[k]->setText(entrada.estado == 'N' ? QString()
                                                  : QString(QChar::fromLatin1(entrada.marca)) + " " +
                                                        Texto(entrada.codigo));
        const auto figura = FiguraDiagnostico(entrada.estado, sensores);
        // The picture is set only when it changes, but each box is repainted.
        if (figura && figuras[k]->Picture() != *figura)
            figuras[k]->SetPicture(*figura);
        figuras[k]->update();
    }
    ultimo = diagnostico.texto;
}

void LiveViewPanels::WriteWireless(const protocol::TDiagnosticoWireless& wireless)
{
    for (std::size_t k = 0; k < wireless.niveis.size(); ++k) {
        const protocol::NivelWireless& nivel = wireless.niveis[k];
        // A level the reply lacks shows the empty picture.
        surface_.LQI[k]->SetPicture(nivel.qualidade ? FiguraWifi(*nivel.qualidade) : Figura::Vazio);
        surface_.RSSI[k]->SetPicture(nivel.sinal ? FiguraWifi(*nivel.sinal) : Figura::Vazio);
    }
}

}  // namespace dvq::ui
