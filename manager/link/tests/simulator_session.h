#pragma once
// A conversation with the controller simulator over TCP on 127.0.0.1: each
// step sends one command as the library built it and reads what the
// library's reply table says it should get back.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvq/protocol/commands.h"
#include "dvq/protocol/parse_table.h"
#include "platform/net/tcp_connection.h"
#include "reply_fields.h"
#include "simulator.h"

namespace dvq::crosscheck {

struct Passo {
    std::string descricao;
    // Which command it is: its reply time-out in the library's table says
    // whether a reply is awaited at all.
    protocol::Comando comando;
    std::string texto;
    Leitor leitor;
    // One entry per reply frame: one for most commands, several for a
    // configuration run, none for a command sent without waiting.
    std::vector<Campos> esperado;
    // For a polled command: the decoder that the parse table must pick.
    std::optional<protocol::Decodificador> parse{};
};

// How long a read waits. A command that awaits no reply is read with the short
// limit, to see that nothing comes; every other read gets a generous one.
struct Esperas {
    std::chrono::milliseconds semResposta{300};
    std::chrono::milliseconds resposta{10000};
};

class SessaoSimulador {
public:
    explicit SessaoSimulador(Esperas esperas = {}) : esperas_(esperas) {}

    // Starts the simulator with this scenario and connects to it; the
    // failure text, or "" when the conversation can begin.
    std::string Inicia(const std::string& cenario);

    // Sends the command and returns its reply frame, "" when none came.
    std::string Troca(const std::string& comando);

    // Runs the steps in order with GoogleTest expectations, then checks that
    // nothing more was sent.
    void Executa(const std::vector<Passo>& passos);

private:
    void executaPasso(const Passo& passo);
    void esperaNadaMais(const std::string& depoisDe);
    std::optional<std::string> leQuadro(std::chrono::milliseconds espera);

    Esperas esperas_;
    std::unique_ptr<link::testing::Simulator> simulador_;
    platform::net::TcpConnection conexao_;
};

}  // namespace dvq::crosscheck
