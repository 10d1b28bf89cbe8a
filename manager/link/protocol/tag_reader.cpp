/*
 * Collects tag-reader frames from a byte stream that may arrive in pieces. It also builds the
 * texts tied to them: the card code in a frame, a converted reading line, and the two-character
 * pair made of the flags digit and the type.
 */
#include "dvq/protocol/tag_reader.h"

#include "dvq/protocol/card_list.h"

#include <cstdio>

namespace dvq::protocol {

std::vector<std::string> ColetorRXU::Recebe(std::string_view bytes)
{
    std::vector<std::string> frames;
    while (!bytes.empty()) {
        const std::size_t marca = bytes.find_first_of("()");
        if (marca == std::string_view::npos) {
            buffer_.append(bytes);
            break;
        }
        // A '(' drops anything buffered and starts a new frame, so bytes from several calls join
        // in buffer_ until ')' arrives.
        if (bytes[marca] == '(') {
            buffer_.assign("(");
        } else {
            buffer_.append(bytes.substr(0, marca + 1));
            // Only frames whose character after "(" and one more is 'R' are returned. buffer_ is
            // not cleared here; the next '(' resets it.
            if (buffer_.size() >= 3 && buffer_[2] == 'R')
                frames.push_back(buffer_);
        }
        bytes.remove_prefix(marca + 1);
    }
    return frames;
}

std::optional<std::string> CodigoRXU(std::string_view frame)
{
    if (frame.size() < 19)
        return std::nullopt;
    const std::string codigo(frame.substr(3, 16));
    if (!CodigoCartaoValido(codigo))
        return std::nullopt;
    return codigo;
}

std::string LeituraConvertida(const std::string& codigo, int dia, int hora, int minuto, int mes)
{
    char tempo[16];
    std::snprintf(tempo, sizeof tempo, "%02d%02d%02d%02d", dia % 100, hora % 100, minuto % 100, mes % 100);
    return "(#" + codigo + "00" + tempo;
}

std::string ParRXU(char tipo, bool liberaBomba, bool apenasTurnos, bool lavagem)
{
    int flags = 0;
    if (tipo >= '4' && tipo <= '6')
        flags = (liberaBomba ? 2 : 0) + (lavagem ? 8 : 0);
    else if ((tipo >= '7' && tipo <= '9') || (tipo >= 'A' && tipo <= 'E'))
        flags = (liberaBomba ? 2 : 0) + (apenasTurnos ? 4 : 0) + (lavagem ? 8 : 0);
    // For example, type '7' with liberaBomba and apenasTurnos gives flags 2+4 = 6 and the pair
    // "67". Types outside both ranges always get '0'.
    return std::string(1, "0123456789ABCDEF"[flags]) + tipo;
}

}  // namespace dvq::protocol
