#pragma once
// The page "Diagnóstico": the state the controller reports for each pump and
// each sensor, and the menu of a point.
#include "pictures.h"
#include "por_bico.h"

#include <QChar>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <cstdint>
#include <optional>
#include <string>

class QMenu;

namespace dvq::ui {

class LinkControl;
class TForm2;

// The point "C<channel>E<nozzle>" named by a diagnostics control, from its
// name: a picture "C1E1" or "SC1E1", a label "LabelC1E1" or "LabelSC1E1".
struct PontoSelecionado {
    QChar canal;
    QChar bico;
};
std::optional<PontoSelecionado> PontoDoNomeDiagnostico(const QString& nome);
// The nozzle code of a point: channel * 4 + nozzle - 1, two hex digits.
std::string CodigoDoPonto(QChar canal, QChar bico);
inline constexpr std::uint32_t kTempoModo = 2000;

class DiagnosticsPage : public QWidget {
    Q_OBJECT
public:
    // link gives the link thread while there is one, else null.
    explicit DiagnosticsPage(std::function<LinkControl*()> link, QWidget* parent = nullptr);

    void InicializaGraphics();

    void C1E1Click(const QString& nomeControle, QPoint posicao);
    void Desabilita1Click();
    // "Configurar bomba" ("B") and "Configurar identificador" ("I"): the
    // configuration dialog for the selected point.
    void ConfiguraPonto(const QString& tipo);
    TForm2& Form2();
    void DesconfigurarIdentificador1Click();
    // "H" enables the identifier of the selected point, "I" disables it.
    void ModoIdentificador(const std::string& modo);

    PontoSelecionado PontoDiagnostico() const { return pontoDiagnostico_; }
    // Where the menu of a point opens; tests replace it to see the call.
    std::function<void(QMenu&, QPoint)> popupMenu;

    PorBico<ImageBox*> C;          // C1E1..C8E4
    PorBico<ClickLabel*> LabelC;   // LabelC1E1..LabelC8E4
    PorBico<ImageBox*> SC;         // SC1E1..SC8E4
    PorBico<ClickLabel*> LabelSC;  // LabelSC1E1..LabelSC8E4
    QMenu* popup1;

private:
    std::function<LinkControl*()> link_;
    PontoSelecionado pontoDiagnostico_{};
    TForm2* form2_ = nullptr;
};

}  // namespace dvq::ui
