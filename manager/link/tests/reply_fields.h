#pragma once
// The library's reply decoders seen as flat field lists, so that one table can
// say what each reply must decode to, whatever decoder reads it.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dvq::crosscheck {

using Campos = std::map<std::string, std::string>;

// Reads one reply frame; some decoders also need the command that asked.
// Nothing when the decoder refuses the reply.
using Leitor = std::function<std::optional<Campos>(std::string_view comando, std::string_view resposta)>;

// What a refused reply is shown as: the decoder's refusal and the text it refused.
Campos Recusada(std::string_view resposta);

// The reply as it came: what the manager lists without decoding.
Leitor Texto();
Leitor Status(char marca);
Leitor Abastecimento();
Leitor RegistroLog(unsigned numero);
Leitor Visualizacao();
Leitor VisualizacaoTag();
Leitor LeituraCartao();
Leitor Diagnostico(char letra);
Leitor Wireless();
Leitor NumeroSerie();
Leitor RespostaComando();
Leitor ConfigBico();
Leitor BlocoEnderecos();
Leitor PonteiroEventos();
Leitor Evento();
Leitor SlotCartao();
// A card store: whether the manager takes it as accepted, and the slot.
Leitor GravaCartao();

// Expected fields of the 32-entry replies: every nozzle gets `padrao` unless
// listed, keyed by nozzle code ("04".."23").
Campos PorBico(const std::vector<std::pair<std::string, std::string>>& entradas, const std::string& padrao);

}  // namespace dvq::crosscheck
