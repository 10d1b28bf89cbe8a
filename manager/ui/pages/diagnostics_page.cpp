/*
 * Shows pumps and sensors as grids of image-and-label cells, each named after its point, and
 * offers a popup menu for the point clicked. A click passes the control's object name to
 * PontoDoNomeDiagnostico; a valid name is stored in pontoDiagnostico_ before the menu opens, and
 * every menu action reads that stored point. The actions open the TForm2 editor or send a
 * configuration or mode command through the link, doing nothing without a link or a chosen point.
 */
#include "pages/diagnostics_page.h"

#include "channel_config_dialog.h"

#include "link_control.h"
#include "pages/page_parts.h"

#include "dvq/protocol/commands.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <string>

namespace dvq::ui {

// Accepts LabelSC1E2, LabelC1E2, SC1E2 or C1E2 and yields channel '1' and nozzle '2'. LabelS is
// tested before Label, which would also match it. Any name not left with exactly C, digit, E,
// digit gives nullopt.
std::optional<PontoSelecionado> PontoDoNomeDiagnostico(const QString& nome)
{
    QString ponto;
    if (nome.startsWith("LabelS"))
        ponto = nome.mid(6, 4);
    else if (nome.startsWith("Label"))
        ponto = nome.mid(5, 4);
    else if (nome.startsWith("S"))
        ponto = nome.mid(1);
    else
        ponto = nome;
    if (ponto.size() != 4 || ponto[0] != 'C' || ponto[2] != 'E' || !ponto[1].isDigit() || !ponto[3].isDigit())
        return std::nullopt;
    return PontoSelecionado{ponto[1], ponto[3]};
}

DiagnosticsPage::DiagnosticsPage(std::function<LinkControl*()> link, QWidget* parent)
    : QWidget(parent), link_(std::move(link))
{
    auto* layout = new QHBoxLayout(this);
    // The same grid builder fills both boxes; sensores picks the name prefixes and which arrays
    // receive the widgets.
    for (bool sensores : {false, true}) {
        auto* box = new QGroupBox(sensores ? "Sensores" : "Bombas", this);
        auto* grid = new QGridLayout(box);
        FillNozzleGrid(grid, box, [&, sensores](int k) {
            auto* cell = new QWidget(box);
            auto* cellLayout = new QVBoxLayout(cell);
            cellLayout->setContentsMargins(0, 0, 0, 0);
            cellLayout->setSpacing(0);
            auto* figura = new ImageBox(cell);
            figura->setObjectName(NomePonto(sensores ? "S" : "", k, true));
            auto* rotulo = new ClickLabel(cell);
            rotulo->setObjectName(NomePonto(sensores ? "LabelS" : "Label", k, true));
            rotulo->setAlignment(Qt::AlignCenter);
            rotulo->setMinimumWidth(48);
            cellLayout->addWidget(figura);
            cellLayout->addWidget(rotulo);
            (sensores ? SC : C)[k] = figura;
            (sensores ? LabelSC : LabelC)[k] = rotulo;
            // Image and label both pass their own object name to C1E1Click, so a click on either
            // opens the menu for the same point.
            connect(figura, &ImageBox::clicked, this,
                    [this](ImageBox* self, QPoint posicao) { C1E1Click(self->objectName(), posicao); });
            connect(rotulo, &ClickLabel::clicked, this,
                    [this](ClickLabel* self, QPoint posicao) { C1E1Click(self->objectName(), posicao); });
            return cell;
        });
        layout->addWidget(box);
    }

    popup1 = new QMenu(this);
    connect(popup1->addAction("Configurar bomba"), &QAction::triggered, this, [this] { ConfiguraPonto("B"); });
    connect(popup1->addAction("Desconfigurar bomba"), &QAction::triggered, this, [this] { Desabilita1Click(); });
    popup1->addSeparator();
    connect(popup1->addAction("Configurar identificador"), &QAction::triggered, this,
            [this] { ConfiguraPonto("I"); });
    connect(popup1->addAction("Desconfigurar identificador"), &QAction::triggered, this,
            [this] { DesconfigurarIdentificador1Click(); });
    connect(popup1->addAction("Habilitar identificador"), &QAction::triggered, this,
            [this] { ModoIdentificador("H"); });
    connect(popup1->addAction("Desabilitar identificador"), &QAction::triggered, this,
            [this] { ModoIdentificador("I"); });
    // popupMenu defaults to showing the menu at the given position; as a member it can be
    // replaced.
    popupMenu = [](QMenu& menu, QPoint posicao) { menu.popup(posicao); };
}

void DiagnosticsPage::InicializaGraphics()
{
    for (auto* figuras : {&C, &SC})
        for (ImageBox* figura : *figuras)
            figura->SetPicture(Figura::Vazio);
    for (auto* rotulos : {&LabelC, &LabelSC})
        for (ClickLabel* rotulo : *rotulos)
            rotulo->clear();
}

void DiagnosticsPage::C1E1Click(const QString& nomeControle, QPoint posicao)
{
    const auto ponto = PontoDoNomeDiagnostico(nomeControle);
    if (!ponto)
        return;
    pontoDiagnostico_ = *ponto;
    popupMenu(*popup1, posicao);
}

TForm2& DiagnosticsPage::Form2()
{
    // Created on the first call and reused afterwards.
    if (form2_ == nullptr)
        form2_ = new TForm2(link_, this);
    return *form2_;
}

void DiagnosticsPage::ConfiguraPonto(const QString& tipo)
{
    // A null channel means no valid point has been clicked yet.
    if (pontoDiagnostico_.canal.isNull())
        return;
    Form2().Abre(tipo, pontoDiagnostico_.canal.digitValue(), pontoDiagnostico_.bico.digitValue());
}

void DiagnosticsPage::Desabilita1Click()
{
    LinkControl* link = link_ ? link_() : nullptr;
    if (link == nullptr || pontoDiagnostico_.canal.isNull())
        return;
    // For channel '2' and nozzle '3' this sends W, 02, 3A, 03, 00.
    link->EnviaConfiguracao("W", "0" + std::string(1, pontoDiagnostico_.canal.toLatin1()), "3A",
                            "0" + std::string(1, pontoDiagnostico_.bico.toLatin1()), "00");
}

std::string CodigoDoPonto(QChar canal, QChar bico)
{
    // Four codes per channel, nozzles counted from 1: channel 2, nozzle 3 gives 2*4+3-1 = 10,
    // written as the hex digits "0A".
    const int codigo = canal.digitValue() * 4 + bico.digitValue() - 1;
    return {"0123456789ABCDEF"[(codigo >> 4) & 0xF], "0123456789ABCDEF"[codigo & 0xF]};
}

void DiagnosticsPage::DesconfigurarIdentificador1Click()
{
    LinkControl* link = link_ ? link_() : nullptr;
    if (link == nullptr || pontoDiagnostico_.canal.isNull())
        return;
    // For channel '2' and nozzle '3' this sends I, 02, 03, 00, 00.
    link->EnviaConfiguracao("I", "0" + std::string(1, pontoDiagnostico_.canal.toLatin1()),
                            "0" + std::string(1, pontoDiagnostico_.bico.toLatin1()), "00", "00");
}

void DiagnosticsPage::ModoIdentificador(const std::string& modo)
{
    LinkControl* link = link_ ? link_() : nullptr;
    if (link == nullptr || pontoDiagnostico_.canal.isNull())
        return;
    link->EnviaComando(protocol::ComandoModo(CodigoDoPonto(pontoDiagnostico_.canal, pontoDiagnostico_.bico), modo),
                       kTempoModo);
}

}  // namespace dvq::ui
