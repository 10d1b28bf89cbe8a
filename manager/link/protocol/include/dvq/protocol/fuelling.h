#pragma once
// Fuelling records. A live fuelling (reply to "(&A)", "&A" or "&@"):
//
//     ( [A|@] 001234 000567 2199 3 A 00B4 04 14 09 30 12 0042 0001234567 00 [tag1 tag2] CS )
//             total  volume price | | dur  bico d  h  m  mo addr totaliser  ..
//                                 | volume decimal code
//                                 price decimal code
//
// Positions count the body, from the character after "(" and the optional
// letter. The standard reply has body 1..48 (52 characters), the extended one
// the two identifier tags at 49..64 and 65..80. The older controllers end
// their reply after the minute (34 characters), so the fields from the month
// on are there only when the reply holds them.
#include <optional>
#include <string>
#include <string_view>

namespace dvq::protocol {

struct TAbastecimento {
    char letra = '\0';           // 'A', '@' or '\0' when the reply has none
    std::string total;           // with the decimal comma set by the volume code
    std::string volume;
    std::string precoUnitario;   // with the decimal comma set by the price code
    char codigoPreco = '\0';
    char codigoVolume = '\0';
    std::string duracao;         // 4 hex digits as sent
    std::string bico;            // nozzle code
    std::string dia, hora, minuto;
    std::string mes;             // empty when the reply ends before it
    std::string endereco;        // record address; empty when absent
    std::string totalizador;     // 8 + "," + 2; empty when absent
    std::string tag1, tag2;      // empty when absent

    // The duration in the controller's units, or nothing when it is not hex.
    std::optional<unsigned> Duracao() const;
};

// Nothing when the text is not a "(" ... ")" reply with a body through the
// minute (position 30); "(0)" is the controller's "no fuelling".
std::optional<TAbastecimento> DecodificaAbastecimento(std::string_view reply);

// A stored fuelling record (reply to ComandoLeRegistro): 52 characters, or 74
// with identifier tag 1; no letter after "(".
struct TRegistroLog {
    TAbastecimento registro;
    bool vazio = false;     // a slot never written: "(" + 50 "0" + ")"
    bool apagado = false;   // an erased slot: "FFFFFF" in body 1..6
};

inline constexpr std::size_t kTamanhoRegistro = 52;
inline constexpr std::size_t kTamanhoRegistroEstendido = 74;

// Nothing unless the record is 52 or 74 characters long, carries a good
// checksum and its address is "FFFF", "0000" or the requested record number.
std::optional<TRegistroLog> DecodificaRegistroLog(std::string_view reply, unsigned numeroPedido);

}  // namespace dvq::protocol
