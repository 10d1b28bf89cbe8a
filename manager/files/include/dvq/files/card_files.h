#pragma once
// The card log file: one card per line (code; flags and type; four times),
// written from the card list and read back as pending rows.
#include "dvq/protocol/card_list.h"
#include "platform/status/status.h"

#include <string>
#include <vector>

namespace dvq::files {

// Writes a new card log; a file already there is left alone and the status
// is EEXIST.
platform::Status SalvaCartoes(const std::string& path, const std::vector<protocol::LinhaCartao>& cartoes);

struct CartoesLidos {
    std::vector<protocol::LinhaCartao> cartoes;
    // The lines (from 1) that hold no card: a code that is not 16 hex digits
    // or a type that is not a hex digit. Empty lines are not counted.
    std::vector<int> recusadas;
};
platform::Result<CartoesLidos> LeCartoes(const std::string& path);

}  // namespace dvq::files
