#pragma once
// What the link knows of its controller: set from the status reply's
// identification and from the serial-number reply, reset when the link closes.
#include <cstdint>
#include <string>

#include "dvq/protocol/command_reply.h"
#include "dvq/protocol/controller.h"
#include "dvq/protocol/status.h"

namespace dvq::protocol {

struct Identificacao {
    int tipo = 0;                 // 0 until identified
    Versao firmware{};
    Versao monitor{};
    double bateria = 0.0;
    bool rede = false;
    std::uint32_t numeroSerie = 0;
    char modelo = 'c';            // from the serial-number reply
    // The versions as the controller sent them, which is how they are shown.
    std::string textoFirmware;
    std::string textoMonitor;

    Controlador ComoControlador() const { return {tipo, firmware}; }
};

// What taking an identification changed for the polling list: it is rebuilt
// whenever the type digit is readable, and once more when the type changed.
struct MudancaIdentificacao {
    bool tipoLido = false;
    bool tipoMudou = false;
};

MudancaIdentificacao AplicaAutomacao(Identificacao& identificacao, const TAutomacao& automacao);

// The serial-number reply gives the model letter and the serial number.
void AplicaNumeroSerie(Identificacao& identificacao, const TNumeroSerie& numeroSerie);

// Back to "not identified"; the model letter stays as it was read.
void ResetIdentificacao(Identificacao& identificacao);

// Status panel 1 after an identification: "Automação encontrada: DVQ-0" + type
// + "  Versão: " + firmware + "  Serie: " + model + "-" + serial, or
// "Conectado ao Simulador DVQ" for type 0.
std::string TextoAutomacaoEncontrada(const Identificacao& identificacao);

// The "Série" box: model letter + " - " + the serial number's eight digits.
std::string TextoSerie(const Identificacao& identificacao);

// "%2.2f V" with the decimal comma.
std::string TextoBateria(double volts);

// A version as the program shows numbers: "4", "3,1".
std::string TextoVersao(Versao versao);

}  // namespace dvq::protocol
