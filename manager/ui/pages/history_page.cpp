#include "pages/history_page.h"

#include "grid_lines.h"
#include "pages/page_parts.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dvq::ui {

HistoryPage::HistoryPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    PageControl2 = new QTabWidget(this);
    StringGrid2 = NovaGrade(nullptr, "StringGrid2");
    MemoHistorico = new QPlainTextEdit;
    MemoHistorico->setReadOnly(true);
    StringGrid5 = NovaGrade(nullptr, "StringGrid5");
    PageControl2->addTab(StringGrid2, U("Histórico"));
    PageControl2->addTab(MemoHistorico, "Texto");
    PageControl2->addTab(StringGrid5, "Erros");
    layout->addWidget(PageControl2);
}

void HistoryPage::InicializaGrids()
{
    LimpaGrade(*StringGrid2);
    Titulos(*StringGrid5, {"Registro", "Erro"});
    Titulos(*StringGrid2, {"Reg.", "Bico", "P.U.", "Volume", "Total R$", "Data/Hora", "Tempo", "Enc.Anterior",
                           "Enc.Atual", "Enc.Calculado", U("Diferença"), "Erro", "TAG", "String"});
    gradesHistorico_.assign(1, GradeHistorico{StringGrid2, U("Histórico")});
}

int HistoryPage::CriaPaginaHistorico(const QString& nome)
{
    const int n = int(gradesHistorico_.size());
    auto* grade = NovaGrade(nullptr, QString("SG%1").arg(n));
    grade->SetColCount(StringGrid2->ColCount());
    grade->horizontalHeader()->setDefaultSectionSize(StringGrid2->horizontalHeader()->defaultSectionSize());
    grade->verticalHeader()->setDefaultSectionSize(StringGrid2->verticalHeader()->defaultSectionSize());
    grade->setSelectionBehavior(StringGrid2->selectionBehavior());
    grade->setSelectionMode(StringGrid2->selectionMode());
    grade->setFrameShape(QFrame::NoFrame);
    grade->SetRowCount(10000);
    for (int column = 0; column < StringGrid2->ColCount(); ++column) {
        grade->setColumnWidth(column, StringGrid2->columnWidth(column));
        grade->SetCell(column, 0, StringGrid2->Cells(column, 0));
    }
    SetGridTag(*grade, 1);
    PageControl2->addTab(grade, nome);
    gradesHistorico_.push_back(GradeHistorico{grade, nome.left(10)});
    return n;
}

}  // namespace dvq::ui
