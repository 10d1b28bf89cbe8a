#pragma once
// The names of the controller's event codes 0..66, each exactly 20 characters
// of UTF-8 (padded with blanks), as the event list and the event log show them.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dvq::protocol {

inline constexpr std::size_t kNomesEventos = 67;

const std::array<std::string_view, kNomesEventos>& NomesEventos();

// The names the event list shows, filled with NomesEventos at start-up. A
// code outside the table has no entry: its name is asked for each time and
// never kept.
class TabelaEventos {
public:
    void Inicializa();
    // The entry of code; nothing for a code outside the table or an empty entry.
    std::optional<std::string> Nome(long codigo) const;
    // Keeps nome (the controller gives 20 characters) for a code inside the table.
    void Guarda(long codigo, std::string_view nome);
    std::size_t Tamanho() const { return nomes_.size(); }

private:
    std::array<std::string, kNomesEventos> nomes_;
};

}  // namespace dvq::protocol
