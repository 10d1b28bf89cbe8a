#include "montador_resposta.h"

namespace dvq::legacy {

std::optional<std::string> MontadorResposta::Recebe(char c)
{
    if (c == '(') {
        buffer_.clear();
        buffer_.push_back(c);
        return std::nullopt;
    }
    if (buffer_.empty())
        return std::nullopt;
    buffer_ += c;
    if (c != ')')
        return std::nullopt;
    // Cleared here, so a stray ")" after a reply does not hand the same reply
    // out again.
    std::string reply;
    reply.swap(buffer_);
    return reply;
}

}  // namespace dvq::legacy
