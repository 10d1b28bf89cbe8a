#pragma once
// Assembles replies from the characters of the line, one at a time: "("
// starts a reply, ")" ends it. What comes outside a "(" ... ")" is never a
// reply, and each reply is handed out once.
#include <optional>
#include <string>

namespace dvq::legacy {

class MontadorResposta {
public:
    // The complete reply when `c` ends one.
    std::optional<std::string> Recebe(char c);
    void Limpa() { buffer_.clear(); }

private:
    std::string buffer_;
};

}  // namespace dvq::legacy
