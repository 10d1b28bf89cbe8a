/*
 * Reports whether the wireless file exists, after mapping kArquivoWireless to a drive path. A path
 * that cannot be mapped, or any filesystem error, gives false.
 */
#include "dvq/files/wireless_file.h"

#include "platform/paths/drive_path.h"

#include <filesystem>
#include <system_error>

namespace dvq::files {

bool ExisteArquivoWireless()
{
    const auto arquivo = platform::paths::MapDrivePath(kArquivoWireless);
    if (!arquivo.ok())
        return false;
    // The error_code overload makes a filesystem error give false instead of throwing.
    std::error_code erro;
    return std::filesystem::exists(arquivo.value(), erro);
}

}  // namespace dvq::files
