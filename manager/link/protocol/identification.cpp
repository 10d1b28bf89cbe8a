/*
 * Keeps the controller's identification up to date from decoded automation and serial-number
 * replies, and renders its parts as display text. AplicaAutomacao merges only the fields that
 * parsed, always takes the network flag, and reports a type change to its caller.
 * ResetIdentificacao clears every field except the model letter.
 */
#include "dvq/protocol/identification.h"

#include <cstdio>

namespace dvq::protocol {

MudancaIdentificacao AplicaAutomacao(Identificacao& identificacao, const TAutomacao& automacao)
{
    // A field that did not parse keeps what was known before.
    if (automacao.bateria)
        identificacao.bateria = *automacao.bateria;
    if (automacao.firmware) {
        identificacao.firmware = *automacao.firmware;
        identificacao.textoFirmware = automacao.textoFirmware;
    }
    if (automacao.monitor) {
        identificacao.monitor = *automacao.monitor;
        identificacao.textoMonitor = automacao.textoMonitor;
    }
    identificacao.rede = automacao.rede;
    MudancaIdentificacao change;
    if (automacao.tipo) {
        change.tipoLido = true;
        // The change is computed before the assignment, so it compares against the previous type.
        change.tipoMudou = *automacao.tipo != identificacao.tipo;
        identificacao.tipo = *automacao.tipo;
    }
    return change;
}

void AplicaNumeroSerie(Identificacao& identificacao, const TNumeroSerie& numeroSerie)
{
    identificacao.modelo = numeroSerie.modelo;
    identificacao.numeroSerie = numeroSerie.numero;
}

void ResetIdentificacao(Identificacao& identificacao)
{
    identificacao.tipo = 0;
    identificacao.firmware = {};
    identificacao.monitor = {};
    identificacao.textoFirmware.clear();
    identificacao.textoMonitor.clear();
    identificacao.bateria = 0.0;
    identificacao.rede = false;
    identificacao.numeroSerie = 0;
}

std::string TextoVersao(Versao versao)
{
    // Tenths are split into units and a decimal, shown after a comma only when non-zero: 31 gives
    // "3,1", 40 gives "4".
    std::string text = std::to_string(versao.decimos / 10);
    if (versao.decimos % 10 != 0)
        text += "," + std::to_string(versao.decimos % 10);
    return text;
}

std::string TextoSerie(const Identificacao& identificacao)
{
    char digits[16];
    // The number is zero-padded to eight digits, so model 'G' with 1234 gives "G - 00001234".
    std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(identificacao.numeroSerie));
    return std::string(1, identificacao.modelo) + " - " + digits;
}

std::string TextoBateria(double volts)
{
    char text[32];
    std::snprintf(text, sizeof text, "%2.2f", volts);
    // The point is turned into a comma, so 12.5 volts shows as "12,50 V".
    for (char& c : text)
        if (c == '.')
            c = ',';
    return std::string(text) + " V";
}

std::string TextoAutomacaoEncontrada(const Identificacao& identificacao)
{
    if (identificacao.tipo == 0)
        return "Conectado ao Simulador DVQ";
    // Type 6 shows as "DVQ-06". The serial number here is unpadded, unlike in TextoSerie.
    return "Automação encontrada: DVQ-0" + std::to_string(identificacao.tipo) + "  Versão: " +
           TextoVersao(identificacao.firmware) + "  Serie: " + identificacao.modelo + "-" +
           std::to_string(identificacao.numeroSerie);
}

}  // namespace dvq::protocol
