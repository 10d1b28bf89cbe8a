#pragma once
// TForm3, the card editor ("DVQManager - Gravação de cartões"): one card's
// code, type, permissions and four times, stored in the controller (a new
// card) or into the selected rows of the card list (an alteration).
#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace dvq::link {
class MemoriaCartoes;
}

namespace dvq::ui {

class CardsPage;
class TForm7;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAlturaSemHorarios = 322;
    static constexpr int kAlturaComHorarios = 471;

    TForm3(TForm7& dialog, CardsPage& lista, std::function<dvq::link::MemoriaCartoes*()> memoria,
           QWidget* parent = nullptr);

    // Prepares the editor before it is shown: times "hh:mm" (start A, end A,
    // start B, end B), the type text ("7 - ...") and the code.
    void AbreCartao(bool edita, int linha, bool b, bool t, bool l, const std::array<std::string, 4>& horarios,
                    const std::string& tipo, const std::string& codigo);
    // A code read at a nozzle: characters 3..18 of the read.
    void AdicionaCodigoLido(const std::string& leitura);

    // A tag from the tag reader: with the editor open and CheckRXUDirect
    // ticked it is stored at once as a new card with the editor's settings.
    // True when it was sent to be stored.
    bool GravaRXU(const std::string& codigo);
    // The direct store is offered only while the tag reader's port is open.
    void SetRXUAberta(bool aberta);
    void CheckRXUDirectClick();

    // Handlers.
    void ComboBox9Change();
    void CheckBox2Click();
    void CheckBox3Click();
    void Button1Click();   // "Gravar"

    // The rows an alteration applies to, top to bottom.
    std::vector<int> linhasSelecionadas;

    QComboBox* ComboBox2;
    QComboBox* ComboBox9;
    QCheckBox* CheckBox1;   // B
    QCheckBox* CheckBox2;   // L
    QCheckBox* CheckBox3;   // T
    QCheckBox* CheckRXUDirect;
    QGroupBox* painelHorarios;
    std::array<QSpinBox*, 4> horas;
    std::array<QSpinBox*, 4> minutos;
    // The four rows' titles: shift times, or the washer's starts.
    std::array<QLabel*, 4> rotulosHorarios;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int Tipo() const;
    std::array<std::string, 4> Horarios() const;
    void MostraHorarios(bool mostra, bool lavagem);
    void Grava();

    TForm7& dialog_;
    CardsPage& lista_;
    std::function<dvq::link::MemoriaCartoes*()> memoria_;
    bool edita_ = false;
    int linha_ = 0;
    std::vector<std::string> lidos_;
};

}  // namespace dvq::ui
