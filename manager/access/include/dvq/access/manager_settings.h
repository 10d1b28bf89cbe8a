#pragma once
// The manager's own settings, in the current user's hive under
// Software\DVQ\DVQManagerR7Q:
//   "PrefixoCodigoVersao"  string, the version code's prefix, eight characters
//                          (default below; any other value is refused);
//   "SenhaTecnico"         string, the technician password, kept only as
//                          "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>"
//                          (ProtegeSenha makes it). Without it, the program's
//                          default password holds.
#include "platform/settings/store.h"

#include <optional>
#include <string>
#include <string_view>

namespace dvq {

inline constexpr std::string_view kChavePrograma = "Software\\DVQ\\DVQManagerR7Q";
inline constexpr std::string_view kValorPrefixoCodigoVersao = "PrefixoCodigoVersao";
inline constexpr std::string_view kValorSenhaTecnico = "SenhaTecnico";
inline constexpr std::string_view kPrefixoCodigoVersaoPadrao = "r7qTecno";
inline constexpr std::size_t kTamanhoPrefixoCodigoVersao = 8;

class ManagerSettings {
public:
    // Reads the settings; a missing key or value gives its default.
    static ManagerSettings Load(platform::settings::Store& store);

    const std::string& PrefixoCodigoVersao() const { return prefixo_; }
    // True when senha is the technician password. A stored value that cannot
    // be read accepts nothing rather than falling back to the default.
    bool SenhaTecnicoConfere(std::string_view senha) const;

private:
    std::string prefixo_{kPrefixoCodigoVersaoPadrao};
    std::optional<std::string> senhaProtegida_;
};

// The stored form of a password with a fresh random salt.
std::string ProtegeSenha(std::string_view senha, int iteracoes = 100000);

}  // namespace dvq
