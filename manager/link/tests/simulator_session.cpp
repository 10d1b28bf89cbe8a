/*
 * Runs a scripted test conversation with the controller simulator. Inicia checks that the
 * interpreter and simulator exist, starts the simulator with a scenario and connects to its port;
 * Troca and Executa then talk over that connection. Executa runs each step in order, stops at a
 * fatal failure, and finally checks that no extra frame arrives. Inicia must have returned ""
 * first, because the other calls use the connection and the simulator's log.
 */
#include "simulator_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/pty_pair.h"

namespace dvq::crosscheck {

namespace p = dvq::protocol;

namespace {

constexpr char kPython[] = "/usr/bin/python3";

}  // namespace

std::string SessaoSimulador::Inicia(const std::string& cenario)
{
    // A missing interpreter or simulator is a broken test set-up, not a
    // reason to pass quietly.
    if (access(kPython, X_OK) != 0)
        return std::string("no interpreter at ") + kPython;
    if (!link::testing::Simulator::Available())
        return "the controller simulator is not in this tree";
    simulador_ = std::make_unique<link::testing::Simulator>(cenario, false);
    if (!simulador_->ok())
        return simulador_->error();
    const auto status = conexao_.Connect("127.0.0.1", simulador_->port(), esperas_.resposta);
    return status.ok() ? "" : StatusText(status);
}

std::optional<std::string> SessaoSimulador::leQuadro(std::chrono::milliseconds espera)
{
    // Frames end with ')', which ReadUntil leaves off, so it is appended again; a failed read, a
    // time-out included, gives nullopt.
    const auto lido = conexao_.ReadUntil(')', espera);
    if (!lido.status.ok())
        return std::nullopt;
    return lido.data + ")";
}

std::string SessaoSimulador::Troca(const std::string& comando)
{
    if (!conexao_.WriteAll(comando, esperas_.resposta).ok())
        return {};
    // A failed write and a missing reply both give "".
    return leQuadro(esperas_.resposta).value_or("");
}

void SessaoSimulador::Executa(const std::vector<Passo>& passos)
{
    for (const Passo& passo : passos) {
        executaPasso(passo);
        // An ASSERT inside executaPasso only returns from that function, so the loop checks for a
        // fatal failure itself before running later steps.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    esperaNadaMais(passos.empty() ? "" : passos.back().texto);
}

void SessaoSimulador::executaPasso(const Passo& passo)
{
    SCOPED_TRACE(passo.descricao + ": " + passo.texto);
    ASSERT_TRUE(conexao_.WriteAll(passo.texto, esperas_.resposta).ok());

    // The library's table marks a command that awaits nothing with kSemResposta; the read then
    // uses the short wait and must time out empty.
    if (p::Definicao(passo.comando).tempoMs == p::kSemResposta) {
        EXPECT_TRUE(passo.esperado.empty()) << "a command sent without waiting has no reply to check";
        const auto lido = conexao_.ReadUntil(')', esperas_.semResposta);
        EXPECT_EQ(lido.status.code(), platform::StatusCode::TimedOut);
        EXPECT_EQ(lido.data, "") << "reply to a command that awaits none";
        // The simulator took it as a command of its own, not as a bad frame.
        const std::string linha = "\t" + passo.texto + "\t\tno reply\n";
        // The simulator logs the command between tabs followed by "no reply", which shows it took
        // the frame as that command.
        EXPECT_TRUE(testing_support::waitFor(
            [&] { return simulador_->Log().find(linha) != std::string::npos; }, esperas_.resposta))
            << simulador_->Log();
        return;
    }

    ASSERT_FALSE(passo.esperado.empty()) << "a command that awaits a reply needs what it must decode to";
    for (const Campos& esperado : passo.esperado) {
        const auto resposta = leQuadro(esperas_.resposta);
        ASSERT_TRUE(resposta) << "no reply\n" << simulador_->Log();
        SCOPED_TRACE("reply " + *resposta);
        const auto campos = passo.leitor(passo.texto, *resposta);
        // A reply the reader rejects is compared as Recusada of the raw frame, so a failure shows
        // what actually came back.
        EXPECT_EQ(campos.value_or(Recusada(*resposta)), esperado);
        if (passo.parse) {
            EXPECT_EQ(p::EscolheDecodificador(passo.texto, *resposta), *passo.parse);
        }
    }
}

void SessaoSimulador::esperaNadaMais(const std::string& depoisDe)
{
    // Any frame that arrives within the short wait is one that was not expected.
    const auto lido = conexao_.ReadUntil(')', esperas_.semResposta);
    EXPECT_EQ(lido.data, "") << "sent after " << depoisDe;
}

}  // namespace dvq::crosscheck
