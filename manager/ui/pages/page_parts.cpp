/*
 * Implements the helpers the pages share: nozzle point names from a 0 to 31 position, named grids,
 * title rows that fix the column count, and a yes/no question that also checks the link stayed the
 * same while it was open.
 */
#include "pages/page_parts.h"

#include "grid_lines.h"
#include "message_dialog.h"

#include "dvq/thread/card_memory.h"
#include "platform/vcl/message_box.h"

namespace dvq::ui {

QString NomePonto(const char* prefixo, int k, bool comE)
{
    // Position k splits into channel k/4+1 and nozzle k%4+1; for k = 13 that is channel 4, nozzle
    // 2, so prefix "LQI" gives "LQI42", or "LQIC4E2" with the letters.
    const int canal = k / 4 + 1;
    const int bico = k % 4 + 1;
    return comE ? QString("%1C%2E%3").arg(prefixo).arg(canal).arg(bico)
                : QString("%1%2%3").arg(prefixo).arg(canal).arg(bico);
}

platform::vcl::TStringGrid* NovaGrade(QWidget* parent, const QString& nome)
{
    auto* grade = new platform::vcl::TStringGrid(parent);
    grade->setObjectName(nome);
    return grade;
}

void Titulos(platform::vcl::TStringGrid& grade, const QStringList& titulos)
{
    grade.SetColCount(int(titulos.size()));
    for (int column = 0; column < titulos.size(); ++column)
        grade.SetCell(column, 0, titulos[column]);
    SetGridTag(grade, 1);
}

bool PerguntaSobreADvq(TForm7& dialog, const QString& texto, const std::function<unsigned()>& ligacao)
{
    // The link value is read before the modal question and compared after it, so a change while
    // the dialog was open turns "Sim" into a refusal with an error message.
    const unsigned antes = ligacao();
    if (dialog.ShowDialog(texto, kConfirmacao, kBotoesSimNao) != platform::vcl::mrYes)
        return false;
    if (ligacao() == antes)
        return true;
    dialog.ShowDialog(U(dvq::link::kPerguntaSemLigacao), kErro, kBotaoOk);
    return false;
}

}  // namespace dvq::ui
