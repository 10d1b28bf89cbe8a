#pragma once
// The commands of both managers: one table of what each command is (its form,
// its reply time-out, who sends it) and one builder per command family.
//
// A command goes out in one of three forms:
//   framed    AdicionaCheck of the body, e.g. "&T99N" -> "(&T99N3A)";
//   fixed     a constant that already holds "(" and ")", e.g. "(&S)";
//   unframed  "(" + body + ")" without a checksum: the clock and totaliser
//             writes. Nothing drops a ")" from these, so their fields are
//             checked to be digits before anything is built.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dvq/protocol/controller.h"

namespace dvq::protocol {

enum class Forma {
    Moldado,               // framed
    Fixo,                  // fixed
    SemMolde,              // unframed
    ConformeControlador,   // fixed or framed by controller type and firmware
    ComoDigitado,          // the terminal's manual command
};

// Who sends a command: the newer manager only, both, the older one only.
enum class Remetente { Novo, Ambos, Antigo };

enum class Comando {
    Status, StatusTgx, Abastecimento, AbastecimentoEstendido, Incrementa, Visualizacao,
    VisualizacaoTag, LeituraCartao, ConfirmaCartao, Diagnostico, DiagnosticoSensor,
    DiagnosticoWireless, NumeroSerie, Totais, PrecoUnitario, Preset, Modo, FatorMultiplicador,
    GravaEncerrante, Relogio, Calendario, LeConfiguracao, LeConfiguracaoTgx, ConfiguraBico,
    ConfiguraTgx, ConfiguraSensor, ApagaAbastecimentos, ApagaCartoes, GravaCartao, ApagaCartao,
    LeCartao, LeEnderecos, LeRegistro, LePonteiroEventos, LeEvento, LeTextoEvento, Manual,
};

// A reply time-out of 1 ms: the command is sent and no reply is awaited.
inline constexpr std::uint32_t kSemResposta = 1;

struct DefinicaoComando {
    Comando comando;
    std::string_view nome;
    Forma forma;
    // The fixed text, or the start of the body that the builder completes.
    std::string_view texto;
    // The newer manager's reply time-out in its main use, in milliseconds.
    std::uint32_t tempoMs;
    // How many times the command is sent until it gets its reply.
    std::uint8_t envios;
    Remetente remetente;
};

std::span<const DefinicaoComando> TabelaComandos();
const DefinicaoComando& Definicao(Comando comando);

// Time-outs of the commands' second uses.
inline constexpr std::uint32_t kTempoStatusNaConexao = 1000;
inline constexpr std::uint32_t kTempoGravaCartaoLista = 1000;
inline constexpr std::uint32_t kTempoApagaCartaoEditor = 2000;
inline constexpr std::uint8_t kEnviosApagaCartaoEditor = 3;
// The calendar follows the clock after this pause.
inline constexpr std::uint32_t kPausaCalendarioMs = 100;
// The configuration run ends after this long without a frame.
inline constexpr std::uint32_t kTempoRodadaConfiguracaoMs = 2000;

// The text shown when a command's fields are malformed; nothing is sent then.
inline constexpr std::string_view kErroParametros = "Erro nos parâmetros de configuração.";

// A built command, or the reason it was refused.
struct ComandoMontado {
    std::string texto;
    std::string_view erro;

    explicit operator bool() const { return erro.empty(); }
};

// The guard number that the controller wants with the erase of its fuelling
// memory. The managers keep it in their settings with this default.
inline constexpr std::string_view kNumeroGuardaPadrao = "73194625";

// Polling.
std::string ComandoStatus();
std::string ComandoStatusTgx();
std::string ComandoAbastecimento(const Controlador& controlador, Gerente gerente = Gerente::Novo);
std::string ComandoAbastecimentoEstendido();
std::string ComandoIncrementa();
std::string ComandoVisualizacao(const Controlador& controlador, Gerente gerente = Gerente::Novo);
std::string ComandoVisualizacaoTag();
// Empty, and so nothing to poll, unless the controller reads cards (type 6).
std::string ComandoLeituraCartao(const Controlador& controlador);
std::string ComandoConfirmaCartao();
std::string ComandoDiagnostico();
std::string ComandoDiagnosticoSensor();
std::string ComandoDiagnosticoWireless();
std::string ComandoNumeroSerie();

// Terminal. `bico` is the two-character nozzle code (see BicoDigitado); the
// kind and mode take the first character of their text.
std::string ComandoTotais(std::string_view bico, std::string_view tipo);
std::string ComandoPrecoUnitario(std::string_view bico, std::string_view preco,
                                 Gerente gerente = Gerente::Novo);
std::string ComandoPreset(std::string_view bico, std::string_view valor);
std::string ComandoModo(std::string_view bico, std::string_view modo);
std::string ComandoFatorMultiplicador(std::string_view bico, std::string_view valor);
// Unframed: refused unless the nozzle is two hex digits and the value digits
// only (padded with "0" to 8 and cut to its first 8).
ComandoMontado ComandoGravaEncerrante(std::string_view bico, std::string_view valor);
std::string ComandoManual(std::string_view texto, bool comChecksum);

// Clock. Each field goes out as two digits; a value that does not fit is
// refused.
ComandoMontado ComandoRelogio(int dia, int hora, int minuto);
ComandoMontado ComandoCalendario(int dia, int mes, int ano);

// Configuration.
std::string ComandoLeConfiguracao();
std::string ComandoLeConfiguracaoTgx();
// Brand "I" (the identifier system) gives ComandoConfiguraTgx. Refused when
// the brand is empty or a field is not exactly two characters.
ComandoMontado ComandoConfiguraBico(std::string_view marca, std::string_view canal,
                                    std::string_view codigoVirgula, std::string_view bico,
                                    std::string_view numeroBicos);
ComandoMontado ComandoConfiguraTgx(std::string_view canal, std::string_view campo3,
                                   std::string_view campo4, std::string_view campo5);

enum class FuncaoSensor { BombaCombustivel, BombaLavagem, Relogio, Acesso };
std::string ComandoConfiguraSensor(int canal, int bico, FuncaoSensor funcao);

// Refused unless the guard number is 8 digits.
ComandoMontado ComandoApagaAbastecimentos(std::string_view numeroGuarda = kNumeroGuardaPadrao);

// Cards.
// The flags digit: 2 release pump, 4 only in the given shifts, 8 wash machine.
char DigitoFlagsCartao(bool liberaBomba, bool apenasTurnos, bool lavagem);
std::string ComandoApagaCartoes();
// `horarios`: start and end of shift A, start and end of shift B, "hhmm" each,
// "0000" for a time not given.
std::string ComandoGravaCartao(char flags, char tipo, std::string_view codigo,
                               const std::array<std::string_view, 4>& horarios);
std::string ComandoApagaCartao(std::string_view codigo, std::string_view posicao);
std::string ComandoLeCartao(std::uint32_t posicao);

// History and events.
// The controller numbers its address blocks with one hex digit: block 16 is
// asked as block 0.
std::string ComandoLeEnderecos(unsigned bloco);
std::string ComandoLeRegistro(unsigned registro);
std::string ComandoLePonteiroEventos();
std::string ComandoLeEvento(unsigned evento);
std::string ComandoLeTextoEvento(unsigned codigo);

}  // namespace dvq::protocol
