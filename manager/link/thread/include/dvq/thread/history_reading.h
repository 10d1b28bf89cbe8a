#pragma once
// The history read on the link thread: for controller types 3 to 5 the
// address blocks 0 to 14 and then records 0 to 999, for type 6 records 0 to
// 9999 at once; one exchange per turn. A block or record that does not come
// is asked again and skipped after more than three failures in a row; a
// skipped record still gets its row. Also the erase of the fuelling memory.
#include "dvq/thread/configuration_reading.h"
#include "dvq/thread/reading_window.h"
#include "dvq/thread/thread_lan.h"

#include <optional>
#include <string>

namespace dvq::link {

class LeituraHistorico {
public:
    static constexpr std::uint32_t kTempoBloco = 500;
    static constexpr std::uint32_t kTempoRegistro = 500;
    static constexpr std::uint32_t kTempoApaga = 10000;
    static constexpr int kBlocos = 15;
    // Exchanges in a row without an answer before a block or record is skipped.
    static constexpr int kFalhasAntesDePular = 3;

    // Registers the actions of requests 3, 4 and 10 on thread; configuracao
    // reads the configuration into the history text when a read stops.
    LeituraHistorico(ThreadLan& thread, HistoryWindow& window, LeituraConfiguracao& configuracao,
                     std::string numeroGuarda);

    // User-interface thread.
    void StartReadHistorico();
    void StopReadHistorico();
    void SetEraseMemAb();
    // After a read: the first record that was not read when it ended before
    // the last one (a stop, a controller gone), none when it was read whole.
    std::optional<long> Interrompida() const;

    // The actions, inside Synchronize.
    void ReadHistorico1();
    void ReadHistorico2();
    void EraseMemAb();

private:
    void Cabecalho(const char* titulo);

    ThreadLan& thread_;
    HistoryWindow& window_;
    LeituraConfiguracao& configuracao_;
    std::string numeroGuarda_;
    long ultimo_ = 0;
    long contador_ = 0;
    bool lendoEnderecos_ = false;
    int semResposta_ = 0;
    // The link's generation when the read began.
    unsigned geracao_ = 0;
};

}  // namespace dvq::link
