#pragma once
// "Configurador DVQ", page 4 of the older manager's window: the nozzle
// configuration of the eight channels, the modem registers, the manual
// configuration with the option register, the serial number and the erase
// of the controller's fuelling memory. It talks to the controller through
// the window's link (LigacaoConfigurador); the replies come back to
// FormatLeConfig while the page is shown.
#include "sequencia_passos.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

namespace dvq::legacy {

struct LigacaoConfigurador {
    std::function<bool()> portaAberta;
    // EscreveSerial: beeps when the port is closed.
    std::function<void(const std::string&)> envia;
    std::function<void()> limpaBuffers;
    std::function<void(std::uint8_t)> pedido;
    // A line in the terminal trace, and one in the communication log.
    std::function<void(const std::string&)> traca;
    std::function<void(const std::string&)> registra;
    // Timer1 stopped for a command, and started again when reading is automatic.
    std::function<void()> paraLeitura;
    std::function<void()> retomaLeitura;
    // The window's message boxes: an error, and a Yes/No question.
    std::function<void(const QString&)> erro;
    std::function<bool(const QString&)> pergunta;
};

class PaginaConfigurador : public QWidget {
    Q_OBJECT
public:
    // The send's waits are measured on `clock`.
    PaginaConfigurador(LigacaoConfigurador ligacao, const platform::Clock& clock, QWidget* parent = nullptr);

    void Button8Click();   // "Envia Configuração" of the channel and modem pages
    void Button1Click();   // "Lê Configuração"
    void Button16Click();  // the manual "Envia Configuração"
    void Button17Click();  // "Limpa texto"
    void Button19Click();  // "Ler Nro. de série"
    void Button15Click();  // "Limpa Memória"

    // A configuration read is about to be asked: it replaces the whole form,
    // the channel pages and the "Modem" page, so that what the controller on
    // the line does not report shows as absent instead of as what an earlier
    // controller reported, and a send afterwards sends only what it reported.
    void NovaLeitura();
    void FormatLeConfig(const std::string& resposta);
    // The reply to the serial number question.
    void NumeroSerie(const std::string& resposta);

    SequenciaPassos& Envio() { return envio_; }
    // The port closed: a send still running stops here, so that nothing of
    // it reaches the controller found when the port opens again. Gives what
    // was not sent.
    std::optional<QString> LinhaFechada();

private:
    QWidget* CriaCanal(int canal);
    QWidget* CriaModem();
    QWidget* CriaManual();
    void LimpaTextos();
    void LimpaModem();
    void EnviaConfigModem(std::vector<SequenciaPassos::Passo>& passos);
    void ColoreModem(bool enviando);
    void RotulosManual();
    void Memo3(const std::string& linha);

    struct Endereco {
        QComboBox* tb = nullptr;
        QComboBox* cv = nullptr;
        QComboBox* nb = nullptr;
        QLabel* enviando = nullptr;
    };
    LigacaoConfigurador ligacao_;
    SequenciaPassos envio_;
    QTabWidget* pageControl2_ = nullptr;
    // Number 4 x (channel - 1) + address - 1.
    std::array<Endereco, 32> enderecos_{};
    std::array<std::string, 8> marcaCanal_{};

    QTimeEdit* horario1_ = nullptr;
    QTimeEdit* horario2_ = nullptr;
    QTimeEdit* horario3_ = nullptr;
    QCheckBox* atende_ = nullptr;
    QCheckBox* discaRequisicao_ = nullptr;
    QCheckBox* discaHorario_ = nullptr;
    QCheckBox* linhaGvt_ = nullptr;
    QCheckBox* pedeLinha_ = nullptr;
    QLineEdit* edit9_ = nullptr;
    QComboBox* comboBox8_ = nullptr;
    QComboBox* comboBox9_ = nullptr;
    QComboBox* comboBox10_ = nullptr;
    QLineEdit* edit10_ = nullptr;
    QCheckBox* verificarNoHorario_ = nullptr;
    QCheckBox* verificarHorario_ = nullptr;
    QRadioButton* desabilitado_ = nullptr;
    QRadioButton* habilitado_ = nullptr;

    QComboBox* comboBox12_ = nullptr;
    QComboBox* comboBox13_ = nullptr;
    QComboBox* comboBox14_ = nullptr;
    QComboBox* comboBox15_ = nullptr;
    QComboBox* comboBox16_ = nullptr;
    std::array<QLabel*, 4> rotulosManual_{};
    std::array<QCheckBox*, 3> especiais_{};
    QPlainTextEdit* memo3_ = nullptr;
    QPushButton* button1_ = nullptr;
};

}  // namespace dvq::legacy
