/*
 * Builds the "Abastecimentos" page. The left side holds a welcome panel or the fuelling grid
 * GridAb (chosen by the checkbox), the in-progress grid GridVs, and a tool row. The right side is
 * a "Bombas" group with one cell per nozzle, each holding a pump picture and an identifier
 * picture. FormatAb turns a controller reply into a GridAb row. A double click hands the titles
 * and values of that row to the detalhes dialog. Until InicializaGraphics runs, GridAb and the tag
 * pictures are shown alongside the welcome panel.
 */
#include "pages/fuellings_page.h"

#include "platform/text/cp1252.h"

#include "details_dialog.h"
#include "grid_lines.h"
#include "pages/page_parts.h"

#include "dvq/protocol/fuelling.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dvq::ui {

namespace {

// Used by the constructor and again by CheckBox2Click, which puts the welcome title back when the
// box is unchecked.
const char* const kBemVindo = "Bem vindo ao DVQManager R7Q";

}  // namespace

FuellingsPage::FuellingsPage(TForm10& detalhes, QWidget* parent) : QWidget(parent), detalhes_(detalhes)
{
    auto* layout = new QHBoxLayout(this);

    Panel23 = new QWidget(this);
    Panel23->setMinimumSize(618, 354);
    auto* left = new QVBoxLayout(Panel23);
    left->setContentsMargins(0, 0, 0, 0);
    Label44 = new QLabel(U(kBemVindo), Panel23);
    Label44->setStyleSheet("font-weight: bold; font-size: 14px;");
    left->addWidget(Label44);
    PanelBemVindo = new QWidget(Panel23);
    auto* welcome = new QVBoxLayout(PanelBemVindo);
    Image46 = new QLabel(PanelBemVindo);
    Image46->setPixmap(Pixmap(Figura::Abastecendo).scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image46->setAlignment(Qt::AlignCenter);
    welcome->addWidget(Image46, 1);
    GridAb = NovaGrade(Panel23, "GridAb");
    left->addWidget(PanelBemVindo, 1);
    // PanelBemVindo and GridAb share the same stretch, so whichever one is visible takes the room.
    left->addWidget(GridAb, 1);
    GridVs = NovaGrade(Panel23, "GridVs");
    GridVs->setMaximumHeight(150);
    // The tag takes the room the grid has, so sixteen digits show whole.
    GridVs->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(GridVs);
    Panel11 = new QWidget(Panel23);
    auto* tools = new QHBoxLayout(Panel11);
    tools->setContentsMargins(0, 0, 0, 0);
    CheckBox2 = new QCheckBox("Limpar Abastecidas", Panel11);
    tools->addWidget(CheckBox2);
    tools->addStretch();
    left->addWidget(Panel11);
    // The stretch factors 3 and 2 split the page width 3:2 between this panel and the pumps group.
    layout->addWidget(Panel23, 3);

    auto* pumps = new QGroupBox("Bombas", this);
    auto* grid = new QGridLayout(pumps);
    grid->setSpacing(2);
    // The lambda builds the cell for nozzle index k and returns it for FillNozzleGrid to place.
    // Object names are 1-based, so k = 0 gives "st1" and "tag1".
    FillNozzleGrid(grid, pumps, [&](int k) {
        auto* cell = new QWidget(pumps);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(1);
        st[k] = new ImageBox(cell);
        st[k]->setObjectName(QString("st%1").arg(k + 1));
        tagSt[k] = new ImageBox(cell);
        tagSt[k]->setObjectName(QString("tag%1").arg(k + 1));
        // The identifier picture is fixed at 24 pixels wide; the pump picture takes the rest of
        // the cell.
        tagSt[k]->setFixedWidth(24);
        cellLayout->addWidget(st[k]);
        cellLayout->addWidget(tagSt[k]);
        return cell;
    });
    Image11 = new QLabel(pumps);
    // Row 9 spans five columns, and its stretch takes whatever height is left in the group.
    grid->addWidget(Image11, 9, 0, 1, 5);
    grid->setRowStretch(9, 1);
    layout->addWidget(pumps, 2);

    connect(GridAb, &platform::vcl::TStringGrid::cellDoubleClicked, this, [this] { GridAbDblClick(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
}

void FuellingsPage::InicializaGrids()
{
    for (platform::vcl::TStringGrid* grade : {GridAb, GridVs})
        LimpaGrade(*grade);
    // The tenth column, "Informação completa", receives the whole reply in FormatAb and is read
    // back as column 9 in GridAbDblClick.
    Titulos(*GridAb, {"Bico", "Total R$", "Volume", "Hora", "P.U.", "Encerrante", U("Identificação 1"),
                      U("Identificação 2"), U("Índice"), U("Informação completa")});
    Titulos(*GridVs, {"Bico", "Volume", "TAG"});
}

void FuellingsPage::InicializaGraphics()
{
    for (QLabel* figura : {Image46, Image11})
        figura->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (ImageBox* figura : tagSt) {
        // Each tag picture starts showing Falha and hidden, so it holds that picture whenever it
        // is later shown.
        figura->SetPicture(Figura::Falha);
        figura->hide();
    }
    GridAb->hide();
}


// A reply that does not decode adds no row. The reply goes to the decoder in CP1252, and each
// decoded field comes back as UTF-8.
void FuellingsPage::FormatAb(const QString& resposta)
{
    // The reply is the controller's 8-bit text; its fields are read by byte.
    const auto abastecimento =
        dvq::protocol::DecodificaAbastecimento(platform::text::Utf8ToCp1252(resposta.toStdString()));
    if (!abastecimento)
        return;
    const auto t = [](const std::string& texto) { return QString::fromStdString(platform::text::Cp1252ToUtf8(texto)); };
    // Hour and minute are joined as "14" and "05" into "14:05".
    const QString hora = t(abastecimento->hora) + ":" + t(abastecimento->minuto);
    // The last field is the reply exactly as it arrived, not a decoded field.
    const QStringList campos{t(abastecimento->bico),        t(abastecimento->total),  t(abastecimento->volume),
                             hora,                          t(abastecimento->precoUnitario),
                             t(abastecimento->totalizador), t(abastecimento->tag1),   t(abastecimento->tag2),
                             t(abastecimento->endereco),    resposta};
    AdicionaLinha(campos.join(';') + ';', *GridAb);
}

// A click on a title row (above FixedRows) is ignored. Names come from row 0 and values from the
// clicked row, each joined with ';', and column 9 is passed separately as the full reply.
void FuellingsPage::GridAbDblClick()
{
    const int row = GridAb->currentRow();
    if (row < GridAb->FixedRows())
        return;
    QStringList nomes;
    QStringList valores;
    for (int column = 0; column < GridAb->ColCount(); ++column) {
        nomes << GridAb->Cells(column, 0);
        valores << GridAb->Cells(column, row);
    }
    detalhes_.SetTitulo("Abastecimento");
    detalhes_.MostraDetalhes(nomes.join(';'), valores.join(';'), GridAb->Cells(9, row));
    detalhes_.show();
}

// Checked shows GridAb under the title "Abastecimentos"; unchecked hides it and brings back the
// welcome panel and title.
void FuellingsPage::CheckBox2Click()
{
    const bool marcado = CheckBox2->isChecked();
    GridAb->setVisible(marcado);
    PanelBemVindo->setVisible(!marcado);
    Label44->setText(marcado ? QString("Abastecimentos") : U(kBemVindo));
}

}  // namespace dvq::ui
