#pragma once
// Building blocks that the main window's pages share: the channel by nozzle
// layout of the pump panels, the names of their points, and the string grids
// with their title rows.
#include "platform/vcl/string_grid.h"

#include <QGridLayout>
#include <functional>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace dvq::ui {

// A text with accents, as the sources spell it.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The eight channels by four nozzles of the pump panels: "E1" to "E4" across,
// "C1" to "C8" down; make(k) gives the widget of nozzle position k (0 to 31).
template <class Make>
void FillNozzleGrid(QGridLayout* grid, QWidget* parent, Make make)
{
    for (int bico = 1; bico <= 4; ++bico)
        grid->addWidget(new QLabel(QString("E%1").arg(bico), parent), 0, bico, Qt::AlignCenter);
    for (int k = 0; k < 32; ++k) {
        const int canal = k / 4 + 1;
        if (k % 4 == 0)
            grid->addWidget(new QLabel(QString("C%1").arg(canal), parent), canal, 0);
        grid->addWidget(make(k), canal, k % 4 + 1);
    }
}

// The control name of nozzle position k: "<prefix>C<channel>E<nozzle>", or
// "<prefix><channel><nozzle>" without the letters.
QString NomePonto(const char* prefixo, int k, bool comE);

platform::vcl::TStringGrid* NovaGrade(QWidget* parent, const QString& nome);

// The title row, which also sets the number of columns.
void Titulos(platform::vcl::TStringGrid& grade, const QStringList& titulos);

class TForm7;

// A yes/no question about what the controller holds: true for "Sim" given
// while the link (ligacao, see ReadingControl::Ligacao) is the one it was
// asked on. A "Sim" given after the link closed, dropped or brought another
// controller is said to do nothing, and does nothing.
bool PerguntaSobreADvq(TForm7& dialog, const QString& texto, const std::function<unsigned()>& ligacao);

}  // namespace dvq::ui
