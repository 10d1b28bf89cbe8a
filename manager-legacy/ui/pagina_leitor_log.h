#pragma once
// "Leitor / Analizador de Log", page 5 of the older manager's window: reads
// the controller's 15 event blocks, its 1000 stored records and its
// configuration, one request at a time, and shows the analysis; saves the
// ALL list and analyses a saved one again. A request without an answer is
// sent again after its wait, a bounded number of times.
#include "analisador_log.h"

#include "platform/clock/clock.h"
#include "platform/vcl/timer.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace platform::vcl {
class TStringGrid;
}

namespace dvq::legacy {

struct LigacaoLeitor {
    std::function<bool()> portaAberta;
    std::function<void(const std::string&)> envia;
    std::function<void()> limpaBuffers;
    std::function<void(std::uint8_t)> pedido;
    std::function<void(const std::string&)> traca;
    // The reading takes the line: polling and the clock watchdog stop,
    // "Leitura Autom." is cleared and "Fecha Serial" is disabled until it ends.
    std::function<void()> tomaLinha;
    std::function<void(bool)> habilitaFechaSerial;
    std::function<void(const QString&)> erro;
    // A file to save to (true) or open; empty when cancelled.
    std::function<std::string(bool salvar)> escolheArquivo;
    std::function<int()> ano;
    // The configuration codes in the main window's list, and Memo2.
    std::function<void(const std::vector<std::string>&)> codigosConfiguracao;
    std::function<void(const std::string&)> memo2;
    std::function<bool()> visivel;
};

class PaginaLeitorLog : public QWidget {
    Q_OBJECT
public:
    // How often one block or record is asked before the reading gives up.
    static constexpr int kMaxEnvios = 5;
    static constexpr int kEsperaBlocoMs = 150;
    static constexpr int kEsperaRegistroMs = 1000;
    static constexpr int kRegistros = 1000;
    static constexpr int kBlocos = 15;

    // The waits for answers and for quiet are measured on `clock`.
    PaginaLeitorLog(LigacaoLeitor ligacao, const platform::Clock& clock, QWidget* parent = nullptr);

    void Button4Click();   // "Iniciar"
    void Button5Click();   // "Parar"
    void Button6Click();   // "Salvar Log"
    void Button18Click();  // "Abrir Log"
    void ListBox2Click();

    // Replies routed here by the window.
    void FormatLE(const std::string& resposta);
    void FormatLR(const std::string& resposta);
    void FormatCnf(const std::string& resposta);
    // The wait for an answer ran out.
    void TempoEsgotado();
    // The line stayed quiet after an answer to an item asked more than once:
    // the next item is asked.
    void SilencioDepoisDaResposta();
    // The port closed: a reading still running ends here, so that nothing of
    // it goes on with the controller found when the port opens again, and
    // the ALL list says what was not read. Gives the message for the user.
    std::optional<QString> LinhaFechada();

    bool Lendo() const { return estado_ != Estado::Ocioso; }
    platform::vcl::TTimer& Espera() { return espera_; }
    platform::vcl::TTimer& Silencio() { return silencio_; }

private:
    enum class Estado { Ocioso, Blocos, Registros };

    void PedeBloco();
    void PedeRegistro();
    void IniciaRegistros();
    bool Respondido();
    void PedeProximo();
    void Termina(bool portaFechada);
    // What is left to read from the current item on; the configuration
    // with it when it will not be asked.
    std::string NaoLido(bool configuracao) const;
    QString Interrompe(const char* motivo, bool portaFechada);
    void LeConfigLog();
    void Habilita(bool ocioso);
    void All(const std::string& linha);
    void MostraRegistro(const RegistroAnalisado& r);
    void MostraEvento(const EventoAnalisado& e);
    void LimpaListas();

    LigacaoLeitor ligacao_;
    AnalisadorLog analisador_;
    platform::vcl::TTimer espera_;
    Estado estado_ = Estado::Ocioso;
    bool parar_ = false;
    int atual_ = 0;
    int envios_ = 0;
    // An item asked again may be answered once for each asking. After the
    // first answer the answers still due are dropped, until they have all
    // come or the line has been quiet for twice the wait: only then is the
    // next item asked, so that no late answer is filed under the next item.
    // Answers carry no number: one later still cannot be told apart.
    platform::vcl::TTimer silencio_;
    int atrasadas_ = 0;

    platform::vcl::TStringGrid* grid_ = nullptr;
    QPlainTextEdit* power_ = nullptr;
    QPlainTextEdit* wdt_ = nullptr;
    QPlainTextEdit* mem_ = nullptr;
    QPlainTextEdit* all_ = nullptr;
    QProgressBar* gauge1_ = nullptr;
    QPushButton* iniciar_ = nullptr;
    QPushButton* salvar_ = nullptr;
    QListWidget* listBox2_ = nullptr;
};

}  // namespace dvq::legacy
