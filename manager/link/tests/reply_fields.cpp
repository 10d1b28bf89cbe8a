/*
 * Turns each decoder's result into Campos, a map from field name to text, through Leitor
 * callables. Each takes the command and the reply and gives no value when the decoder refuses the
 * reply. Texto and GravaCartao give fields for any reply, and only GravaCartao reads the command.
 * Missing optional values show as "-" and nozzles are keyed by their code. PorBico builds a map
 * with every nozzle set to a default, which entries then override.
 */
#include "reply_fields.h"

#include "dvq/protocol/cards.h"
#include "dvq/protocol/command_reply.h"
#include "dvq/protocol/configuration.h"
#include "dvq/protocol/diagnostics.h"
#include "dvq/protocol/events.h"
#include "dvq/protocol/fuelling.h"
#include "dvq/protocol/identification.h"
#include "dvq/protocol/live_view.h"
#include "dvq/protocol/nozzle.h"
#include "dvq/protocol/status.h"

namespace dvq::crosscheck {

namespace p = dvq::protocol;

namespace {

// Only the fields that the reply holds, so a row lists what matters.
void put(Campos& campos, const std::string& nome, const std::string& valor)
{
    // Empty text means the reply left the field out, so it gets no entry.
    if (!valor.empty())
        campos[nome] = valor;
}

void put(Campos& campos, const std::string& nome, char valor)
{
    // A NUL character counts as absent in the same way.
    if (valor != '\0')
        campos[nome] = std::string(1, valor);
}

std::string nozzleCode(std::size_t index)
{
    // Positions count from 0, channels and nozzles from 1: position i is channel i /
    // kBicosPorCanal + 1 and nozzle i % kBicosPorCanal + 1, so position kBicosPorCanal is channel
    // 2, nozzle 1. The code is dereferenced without a check, so each index used must be one
    // CodigoBico accepts.
    return *p::CodigoBico(static_cast<int>(index / p::kBicosPorCanal) + 1,
                          static_cast<int>(index % p::kBicosPorCanal) + 1);
}

Campos fuellingFields(const p::TAbastecimento& a)
{
    // Shared by fuelling replies and log records, so both give the same field names.
    Campos c;
    put(c, "letra", a.letra);
    put(c, "total", a.total);
    put(c, "volume", a.volume);
    put(c, "preco", a.precoUnitario);
    put(c, "codigoPreco", a.codigoPreco);
    put(c, "codigoVolume", a.codigoVolume);
    put(c, "duracao", a.duracao);
    put(c, "bico", a.bico);
    put(c, "dia", a.dia);
    put(c, "hora", a.hora);
    put(c, "minuto", a.minuto);
    put(c, "mes", a.mes);
    put(c, "endereco", a.endereco);
    put(c, "totalizador", a.totalizador);
    put(c, "tag1", a.tag1);
    put(c, "tag2", a.tag2);
    return c;
}

// No value prints as "-", so a pair with no quality and signal 5 reads "-/5".
std::string level(const std::optional<int>& value) { return value ? std::to_string(*value) : "-"; }

}  // namespace

// A refused reply becomes a one-field map holding the reply text.
Campos Recusada(std::string_view resposta) { return {{"recusada", std::string(resposta)}}; }

Leitor Texto()
{
    // Accepts any reply and keeps it whole.
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        return Campos{{"texto", std::string(r)}};
    };
}

Leitor Status(char marca)
{
    return [marca](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto s = p::DecodificaStatus(r, marca);
        if (!s)
            return std::nullopt;
        // The identification fields are added only when the status carries one. Each optional
        // field shows "-" when it did not parse.
        Campos c{{"letras", s->letras}, {"automacao", s->automacao ? "sim" : "nao"}};
        if (s->automacao) {
            const p::TAutomacao& a = *s->automacao;
            c["tipo"] = a.tipo ? std::to_string(*a.tipo) : "-";
            c["firmware"] = a.firmware ? p::TextoVersao(*a.firmware) : "-";
            c["textoFirmware"] = a.textoFirmware;
            c["monitor"] = a.monitor ? p::TextoVersao(*a.monitor) : "-";
            c["rede"] = a.rede ? "sim" : "nao";
            c["bateria"] = a.bateria ? p::TextoBateria(*a.bateria) : "-";
        }
        return c;
    };
}

Leitor Abastecimento()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto a = p::DecodificaAbastecimento(r);
        if (!a)
            return std::nullopt;
        return fuellingFields(*a);
    };
}

Leitor RegistroLog(unsigned numero)
{
    return [numero](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto registro = p::DecodificaRegistroLog(r, numero);
        if (!registro)
            return std::nullopt;
        // Empty is checked before erased, and only a recorded entry gets the fuelling fields.
        if (registro->vazio)
            return Campos{{"estado", "vazio"}};
        if (registro->apagado)
            return Campos{{"estado", "apagado"}};
        Campos c = fuellingFields(registro->registro);
        c["estado"] = "gravado";
        return c;
    };
}

Leitor Visualizacao()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto v = p::DecodificaVisualizacao(r);
        if (!v)
            return std::nullopt;
        Campos c{{"entradas", std::to_string(v->entradas.size())}};
        for (const auto& e : v->entradas)
            c[e.bico] = e.valor;
        return c;
    };
}

Leitor VisualizacaoTag()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto v = p::DecodificaVisualizacaoTag(r);
        if (!v)
            return std::nullopt;
        Campos c{{"entradas", std::to_string(v->entradas.size())}};
        for (const auto& e : v->entradas)
            c[e.bico] = e.SemIdentificador() ? "sem identificador" : e.tag;
        return c;
    };
}

Leitor LeituraCartao()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto l = p::DecodificaLeituraCartao(r);
        if (!l)
            return std::nullopt;
        return Campos{{"tag", l->tag},   {"bico", l->bico},     {"dia", l->dia},
                      {"hora", l->hora}, {"minuto", l->minuto}, {"mes", l->mes}};
    };
}

Leitor Diagnostico(char letra)
{
    return [letra](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto d = p::DecodificaDiagnostico(r, letra);
        if (!d)
            return std::nullopt;
        Campos c{{"entradas", std::to_string(d->entradas.size())}};
        for (std::size_t i = 0; i < d->entradas.size(); ++i) {
            const auto& e = d->entradas[i];
            // Diagnostic entries carry no nozzle code, so the key comes from the entry's position.
            // The value joins state, marker and code, so 'R', 'W' and "3A" give "RW3A".
            c[nozzleCode(i)] = std::string{e.estado, e.marca} + e.codigo;
        }
        return c;
    };
}

Leitor Wireless()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto w = p::DecodificaDiagnosticoWireless(r);
        if (!w)
            return std::nullopt;
        Campos c;
        for (std::size_t i = 0; i < w->niveis.size(); ++i)
            c[nozzleCode(i)] = level(w->niveis[i].qualidade) + "/" + level(w->niveis[i].sinal);
        return c;
    };
}

Leitor NumeroSerie()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto n = p::DecodificaNumeroSerie(r);
        if (!n)
            return std::nullopt;
        return Campos{{"modelo", std::string(1, n->modelo)}, {"numero", std::to_string(n->numero)}};
    };
}

Leitor RespostaComando()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto resposta = p::DecodificaRespostaComando(r);
        if (!resposta)
            return std::nullopt;
        Campos c;
        switch (resposta->forma) {
        case p::TRespostaComando::Forma::Aceite: c["forma"] = "aceite"; break;
        case p::TRespostaComando::Forma::Erro: c["forma"] = "erro"; break;
        case p::TRespostaComando::Forma::Totais: c["forma"] = "totais"; break;
        }
        // put leaves out any of these that is empty or NUL, so a row holds only what the reply
        // gave.
        put(c, "letra", resposta->letra);
        put(c, "bico", resposta->bico);
        put(c, "erro", resposta->letraErro);
        put(c, "tipo", resposta->tipo);
        put(c, "valor", resposta->valor);
        return c;
    };
}

Leitor ConfigBico()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto b = p::DecodificaConfigBico(r);
        if (!b)
            return std::nullopt;
        return Campos{{"canal", b->canal},
                      {"marca", std::string(1, b->marca)},
                      {"virgula", b->codigoVirgula},
                      {"bico", b->bico},
                      {"bicos", b->numeroBicos}};
    };
}

Leitor BlocoEnderecos()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto b = p::DecodificaBlocoEnderecos(r);
        if (!b)
            return std::nullopt;
        Campos c;
        for (std::size_t i = 0; i < b->marcas.size(); ++i) {
            const auto& m = b->marcas[i];
            // Keys count from "1", and a stamp "01020304" reads "01/02 03:04".
            c[std::to_string(i + 1)] = m.dia + "/" + m.mes + " " + m.hora + ":" + m.minuto;
        }
        return c;
    };
}

Leitor PonteiroEventos()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto ponteiro = p::DecodificaPonteiroEventos(r);
        if (!ponteiro)
            return std::nullopt;
        return Campos{{"ponteiro", std::to_string(*ponteiro)}};
    };
}

Leitor Evento()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto e = p::DecodificaEvento(r);
        if (!e)
            return std::nullopt;
        // An unparsed code shows "-".
        Campos c{{"codigo", e->codigo ? std::to_string(*e->codigo) : "-"},
                 {"horario", e->horario},
                 {"vazio", e->Vazio() ? "sim" : "nao"},
                 {"versao", e->versao}};
        std::string parametros;
        // Parameters are joined by single spaces, as in "01 02 03 04 05".
        for (const auto& parametro : e->parametros)
            parametros += (parametros.empty() ? "" : " ") + parametro;
        c["parametros"] = parametros;
        return c;
    };
}

namespace {

Campos slotFields(const p::TSlotCartao& s)
{
    // End of memory is checked before free, so a slot is "fim", "livre" or "cartao". The four
    // times pair into two ranges such as "0800-1700".
    return {{"posicao", s.posicao},
            {"cartoes", s.cartoesArmazenados},
            {"situacao", s.FimDaMemoria() ? "fim" : s.Livre() ? "livre" : "cartao"},
            {"codigo", s.codigo},
            {"turnoA", s.horarios[0] + "-" + s.horarios[1]},
            {"turnoB", s.horarios[2] + "-" + s.horarios[3]},
            {"flags", std::string(1, s.flags)},
            {"tipo", s.Tipo() ? std::to_string(*s.Tipo()) : "-"}};
}

}  // namespace

Leitor SlotCartao()
{
    return [](std::string_view, std::string_view r) -> std::optional<Campos> {
        const auto s = p::DecodificaSlotCartao(r);
        if (!s)
            return std::nullopt;
        return slotFields(*s);
    };
}

Leitor GravaCartao()
{
    return [](std::string_view comando, std::string_view r) -> std::optional<Campos> {
        Campos c;
        // Slot fields are added only when the reply decodes, but "aceito" is always set, so this
        // reader gives fields for every reply.
        if (const auto s = p::DecodificaSlotCartao(r))
            c = slotFields(*s);
        c["aceito"] = p::checkRtaCardSave(comando, r) ? "sim" : "nao";
        return c;
    };
}

Campos PorBico(const std::vector<std::pair<std::string, std::string>>& entradas, const std::string& padrao)
{
    Campos c;
    // Every nozzle position below kBicos starts at the default, then each entry overwrites its
    // code. An entry whose code is not among them adds a new key.
    for (std::size_t i = 0; i < static_cast<std::size_t>(p::kBicos); ++i)
        c[nozzleCode(i)] = padrao;
    for (const auto& [bico, valor] : entradas)
        c[bico] = valor;
    return c;
}

}  // namespace dvq::crosscheck
