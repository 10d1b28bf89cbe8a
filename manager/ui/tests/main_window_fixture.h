/*
 * Builds the main window on the offscreen platform for tests, and swaps the link thread for a
 * recorder that logs each call a page makes instead of talking to a controller. The window gets a
 * link factory from the environment; when the factory runs, it makes a RecordingLink, keeps a raw
 * pointer to it in `link`, and points its `encerrado` counter at `linkEnded`. Tests call Show
 * first so that `link` exists, then drive pages, and then read the recorder's vectors. Recebe
 * passes raw poll replies through the protocol decoder into the window, as the link thread would.
 */
#pragma once
// A main window on the offscreen platform with a link thread that only
// records what it was asked.
#include "connecting_dialog.h"
#include "debug_window.h"
#include "live_view_panels.h"
#include "main_window.h"
#include "ui_test_support.h"
#include "qstring_printer.h"
#include "progress_dialog.h"

#include "dvq/protocol/poll_reply.h"
#include "dvq/transport/link_trace.h"
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dvq::ui::testing {

// Implements both interfaces at once. Plain calls become text in `calls`, with their arguments
// formatted in. Commands go to `comandos`, configurations to `configuracoes` and sensor commands
// to `sensores`, so a test can check what a page asked for.
struct RecordingLink : LinkControl, ReadingControl {
    std::vector<std::string> calls;
    // Both EnviaComando and EnviaComandoRelatorio add here, so a non-empty list means some command
    // reached the link.
    std::vector<std::pair<std::string, std::uint32_t>> comandos;
    std::vector<std::vector<std::string>> configuracoes;
    // ContinueTerminal sets this and PauseTerminal clears it. A test can also write it directly to
    // pause the terminal.
    bool terminal = true;

    void SetInitBuffCommand() override { calls.push_back("SetInitBuffCommand"); }
    void ContinueTerminal() override
    {
        calls.push_back("ContinueTerminal");
        terminal = true;
    }
    bool GetFlTerminal() const override { return terminal; }
    void SetReadDVQSerie() override { calls.push_back("SetReadDVQSerie"); }
    void SetReadDVQStatus() override { calls.push_back("SetReadDVQStatus"); }
    void SetPollInterval(int milliseconds) override { calls.push_back("SetPollInterval " + std::to_string(milliseconds)); }
    void SetOpenSerial(const std::string& port) override { calls.push_back("SetOpenSerial " + port); }
    void SetOpenLan(const std::string& host) override { calls.push_back("SetOpenLan " + host); }
    // true is logged as "SerialClose" and false as "ClearSerialClose"; the socket variant below
    // follows the same pattern.
    void SetSerialClose(bool pedido) override { calls.push_back(pedido ? "SerialClose" : "ClearSerialClose"); }
    void SetSocketClose(bool pedido) override { calls.push_back(pedido ? "SocketClose" : "ClearSocketClose"); }
    void ResetIdentificacao() override { calls.push_back("ResetIdentificacao"); }
    void EnviaComando(const std::string& comando, std::uint32_t tempoMs) override
    {
        comandos.emplace_back(comando, tempoMs);
    }
    void EnviaComandoRelatorio(const std::string& comando, std::uint32_t tempoMs, Relatorio r) override
    {
        comandos.emplace_back(comando, tempoMs);
        // Only the report from the latest call is kept; each new call replaces the one before.
        relatorio = std::move(r);
    }
    void PauseTerminal() override
    {
        calls.push_back("PauseTerminal");
        terminal = false;
    }
    Relatorio relatorio;
    void SetClock(int dia, int mes, int ano, int hora, int minuto) override
    {
        // Numbers are written without zero padding, as "day/month/year hour:minute". Tests match
        // only the "SetClock" prefix.
        calls.push_back("SetClock " + std::to_string(dia) + "/" + std::to_string(mes) + "/" + std::to_string(ano) +
                        " " + std::to_string(hora) + ":" + std::to_string(minuto));
    }
    // The text window argument is ignored; only the call is logged.
    void LeConfiguracoes(dvq::link::TextWindow&) override { calls.push_back("LeConfiguracoes"); }
    void EnviaConfiguracao(const std::string& tipo, const std::string& canal, const std::string& campo3,
                           const std::string& campo4, const std::string& campo5) override
    {
        configuracoes.push_back({tipo, canal, campo3, campo4, campo5});
    }
    void EnviaSensor(const std::string& comando) override { sensores.push_back(comando); }
    std::vector<std::string> sensores;
    void Encerra() override
    {
        calls.push_back("Encerra");
        // Stays null unless the fixture's factory set it, so a RecordingLink built elsewhere only
        // logs.
        if (encerrado != nullptr)
            ++*encerrado;
    }
    int* encerrado = nullptr;

    // The card memory is asked for to read or change it; none here.
    dvq::link::MemoriaCartoes* Cartoes() override
    {
        // Tests treat this log entry as proof that a card read or erase reached the link.
        calls.push_back("Cartoes");
        return nullptr;
    }
    // The reads, only when a test asks for them.
    bool comLeituras = false;
    // Reads are offered only when a test sets comLeituras; otherwise a page sees no reading
    // control.
    ReadingControl* Leituras() override { return comLeituras ? this : nullptr; }
    void StartReadHistorico() override { calls.push_back("StartReadHistorico"); }
    void StopReadHistorico() override { calls.push_back("StopReadHistorico"); }
    std::optional<long> HistoricoInterrompido() const override { return std::nullopt; }
    void SetEraseMemAb() override { calls.push_back("SetEraseMemAb"); }
    bool StartReadEvents(int count) override
    {
        // The count becomes part of the text, so LeEventos(50) logs "StartReadEvents 50".
        calls.push_back("StartReadEvents " + std::to_string(count));
        // Refused, so that the page opens no progress dialog.
        return false;
    }
    void StopReadEvents() override { calls.push_back("StopReadEvents"); }

    // Counts exact matches only; a call logged with arguments, such as "SetClock …", is not
    // counted under "SetClock".
    int Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

class MainWindowFixture {
public:
    // Members are built in declaration order, so the clock, trace and dialogs exist before `form`
    // receives references to them. The 1.31 becomes part of the window title. Each run of the
    // factory replaces `link` with the newest recorder. The window owns that recorder, and the
    // fixture keeps only a raw pointer to it.
    explicit MainWindowFixture(NivelAcesso nivel = kTecnico)
        : trace(clock), progresso(clock), conectando(clock),
          form(MainWindowEnvironment{clock, trace, dialog, debug, progresso, conectando, 1.31,
                                     [this](TForm1&) {
                                         auto made = std::make_unique<RecordingLink>();
                                         link = made.get();
                                         link->encerrado = &linkEnded;
                                         return made;
                                     },
                                     [this] { ++loginClosed; }},
               nivel)
    {
    }

    // Shown as the login shows it; the first showing starts the link thread.
    void Show()
    {
        form.show();
        // An ASSERT inside a helper ends only Show; gtest records the failure and the calling test
        // goes on.
        ASSERT_NE(link, nullptr);
    }

    // A poll reply as the link thread hands it over: decoded into its record
    // by the decoder the parse table names. A reply its decoder rejects has no
    // record and reaches no window.
    void Recebe(dvq::protocol::Decodificador decoder, std::string_view reply)
    {
        if (const auto resposta = dvq::protocol::DecodificaPolling(decoder, reply))
            form.Decode(*resposta);
    }

    // Shared by the trace and both dialogs. It records each sleep the window asks for, and a test
    // reads these back through Sleeps().
    platform::ManualClock clock;
    dvq::link::LinkTrace trace;
    // Tests set `answer` to answer confirmations and read `texts` to see which messages were
    // shown.
    AnsweringDialog dialog;
    TfrmDebug debug;
    TForm5 progresso;
    TForm6 conectando;
    RecordingLink* link = nullptr;
    int loginClosed = 0;
    int linkEnded = 0;
    // Declared last, so it is built after everything it is handed and destroyed before any of it.
    TForm1 form;
};

}  // namespace dvq::ui::testing
