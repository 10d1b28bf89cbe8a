#pragma once
// Every reply decoder of the wire protocol run on one reply, for the tests
// and the fuzz target that feed them damaged replies: a decoder may answer
// "not valid", but it never throws and never reads outside the reply.
#include <string_view>

#include "dvq/protocol/cards.h"
#include "dvq/protocol/command_reply.h"
#include "dvq/protocol/configuration.h"
#include "dvq/protocol/diagnostics.h"
#include "dvq/protocol/events.h"
#include "dvq/protocol/frame.h"
#include "dvq/protocol/fuelling.h"
#include "dvq/protocol/live_view.h"
#include "dvq/protocol/status.h"

namespace dvq::protocol {

inline void RunEveryDecoder(std::string_view reply)
{
    (void)DecodificaAbastecimento(reply);
    (void)DecodificaRegistroLog(reply, 42);
    if (const auto s = DecodificaStatus(reply))
        for (int bico = 0; bico <= 33; ++bico)
            (void)s->LetraBico(bico);
    (void)DecodificaStatus(reply, kMarcaIdentificador);
    (void)DecodificaVisualizacao(reply);
    (void)DecodificaVisualizacaoTag(reply);
    (void)DecodificaDiagnostico(reply, kDiagnosticoBombas);
    (void)DecodificaDiagnostico(reply, kDiagnosticoSensores);
    (void)DecodificaDiagnosticoWireless(reply);
    (void)DecodificaLeituraCartao(reply);
    if (const auto slot = DecodificaSlotCartao(reply))
        (void)slot->Tipo();
    (void)checkRtaCardSave("(?F21G00000000DEADBEEF0800170000000000DF)", reply);
    (void)checkRtaCardSave(reply, reply);
    if (const auto r = DecodificaRespostaComando(reply))
        (void)r->Erro();
    (void)DecodificaNumeroSerie(reply);
    (void)DecodificaPonteiroEventos(reply);
    (void)DecodificaEvento(reply);
    (void)DecodificaConfigBico(reply);
    (void)DecodificaBlocoEnderecos(reply);
    (void)ValidaChecksum(reply);
    if (const auto a = DecodificaAbastecimento(reply))
        (void)a->Duracao();
}

}  // namespace dvq::protocol
