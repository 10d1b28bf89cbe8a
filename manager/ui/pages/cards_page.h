#pragma once
// The page "Cartões": the cards the controller knows and the list the user
// prepares, the card log file, and the names of the card types.
#include "file_choice.h"

#include "dvq/thread/card_memory.h"
#include "platform/clock/clock.h"
#include "platform/vcl/string_grid.h"

#include <QString>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace platform::vcl {
class TTimer;
}

namespace dvq::ui {

class LinkControl;
class TForm3;
class TForm5;
class TForm7;

struct CardsEnvironment {
    TForm5& progresso;
    TForm7& dialog;
    std::function<LinkControl*()> link;
    std::function<void(bool)> setButtons;
    // Empty: the system's file dialogs.
    EscolheArquivo escolheArquivo;
};

class CardsPage : public QWidget, public dvq::link::CardsWindow {
    Q_OBJECT
public:
    // A card read hands over a row per slot, hundreds a second over TCP:
    // while it runs the rows go into the list a batch at a time, at most this
    // many rows or this long after the first of them.
    static constexpr int kLinhasPorEntrega = 128;
    static constexpr std::chrono::milliseconds kEsperaEntrega{40};

    explicit CardsPage(CardsEnvironment environment, QWidget* parent = nullptr);

    void InicializaGrids();
    void InicializaArrays();
    void InicializaTagType();
    void SetButtons(bool enabled);

    // The name of each card type by its number; types without one are empty.
    const std::array<QString, 256>& TabelaTipos() const { return tabelaTipos_; }

    // Handlers.
    void Button22Click();    // "Ler Cartões"
    void Button20Click();    // "Incluir"
    void btAltCardClick();   // "Alterar"
    TForm3& Editor();
    void Button21Click();    // "Aplicar"
    void btDelCardClick();   // "Apagar"
    void Button30Click();    // "Limpa memória"
    void Button3Click();     // "Limpa tabela"
    void Button27Click();    // "Exportar"
    // The card list as a spreadsheet workbook.
    void ExportCardsXML(const QString& path);
    void Button31Click();    // "Importar"
    void StringGrid3SelectCell(int row);

    // What the card memory asks of the list.
    dvq::protocol::LinhaCartao Cartao(int linha) const override;
    void PoeCartao(int linha, const dvq::protocol::LinhaCartao& cartao) override;
    void AdicionaCartao(const dvq::protocol::LinhaCartao& cartao) override;
    void RemoveCartao(int linha) override;
    void SelecionaCartao(int linha) override;
    bool CartaoNaLista(const std::string& codigo) const override;
    void SetCartoesNaMemoria(const std::string& texto) override;
    void SetOrigemDaLista(const std::string& serie) override;
    void LimpaCartoes() override;
    void ConcluiProgresso() override;
    void ShowError(const std::string& texto) override;
    void ShowMessage(const std::string& texto) override;
    void SetBotoesLink(bool enabled) override;
    void SetMaximo(int maximo) override;
    void Progresso(int posicao, const std::string& resposta, std::uint32_t milissegundos) override;

    platform::vcl::TStringGrid* StringGrid3;
    QLabel* labelCardMem;
    // The controller the list was read from.
    QLabel* labelOrigem;
    QPushButton* Button22;
    QPushButton* Button21;
    QPushButton* Button20;
    QPushButton* btAltCard;
    QPushButton* btDelCard;
    QPushButton* Button30;
    QPushButton* Button3;
    QPushButton* Button27;
    QPushButton* Button31;

private:
    dvq::link::MemoriaCartoes* Memoria() const;
    QString Escolhe(const EscolhaArquivo& escolha);
    bool Pergunta(const QString& texto);
    // A question about the controller's memory: see PerguntaSobreADvq.
    bool PerguntaSobreADvq(const QString& texto);
    void Titulos();
    void LimpaTabela();
    // The batch starts: it goes into the list by the time it is
    // kEsperaEntrega old.
    void EsperaEntrega();
    // The rows handed over and not yet in the list go in now, and the
    // progress dialog hears what it was told meanwhile: whatever reads or
    // changes the list sees it whole.
    void EntregaPendentes() const;

    CardsEnvironment env_;
    std::array<QString, 256> tabelaTipos_;
    int linhaAtual_ = 1;
    TForm3* editor_ = nullptr;
    // Rows are batched while a read or an import adds them.
    bool emLotes_ = false;
    mutable std::vector<QStringList> pendentes_;
    // What the progress dialog is told during a batch: it goes with the
    // rows, so that the bar never runs ahead of the list. A new maximum, or
    // a position with its reply line, or without one (only the last of a
    // run of these shows).
    struct PassoProgresso {
        std::optional<int> maximo;
        int posicao = 0;
        std::string resposta;
        std::uint32_t milissegundos = 0;
    };
    void Progride(const PassoProgresso& passo);
    void AvancaProgresso(const PassoProgresso& passo) const;
    mutable std::vector<PassoProgresso> progressoPendente_;
    platform::Clock::Tick desdePendentes_{};
    platform::vcl::TTimer* entrega_;
};

}  // namespace dvq::ui
