#pragma once
// The page "Histórico": the fuellings the controller stored, as a grid, as
// text and with their errors, and one more grid per nozzle page.
#include "platform/vcl/string_grid.h"

#include <QString>
#include <QWidget>

#include <vector>

class QPlainTextEdit;
class QTabWidget;

namespace dvq::ui {

class HistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPage(QWidget* parent = nullptr);

    void InicializaGrids();
    // A new page named nome with a grid like StringGrid2; gives its place in
    // GradesHistorico.
    int CriaPaginaHistorico(const QString& nome);

    // The history grids: StringGrid2 first, then one per nozzle page.
    struct GradeHistorico {
        platform::vcl::TStringGrid* grade;
        QString nome;
    };
    const std::vector<GradeHistorico>& GradesHistorico() const { return gradesHistorico_; }

    QTabWidget* PageControl2;
    platform::vcl::TStringGrid* StringGrid2;
    platform::vcl::TStringGrid* StringGrid5;
    QPlainTextEdit* MemoHistorico;

private:
    std::vector<GradeHistorico> gradesHistorico_;
};

}  // namespace dvq::ui
