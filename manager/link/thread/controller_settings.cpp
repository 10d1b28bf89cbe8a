/*
 * Sends settings to the controller: its clock and calendar as a link-thread request, and nozzle
 * configuration and sensor commands directly while the thread is suspended. SetClock stores the
 * date and time and raises WriteClock. The thread later runs WriteClock, which clears the request
 * and reports through fimRelogio_ whether the clock command was accepted; that callback also gets
 * false when the request is cut short. A command that cannot be built goes to erro_ instead of the
 * link.
 */
#include "dvq/thread/controller_settings.h"

#include "dvq/protocol/commands.h"

namespace dvq::link {

AjustesControlador::AjustesControlador(ThreadLan& thread, platform::Clock& espera, std::function<void(bool)> fimRelogio,
                                       std::function<void(const std::string&)> erro)
    : thread_(thread), espera_(espera), fimRelogio_(std::move(fimRelogio)), erro_(std::move(erro))
{
    thread_.SetAcao(Pedido::WriteClock, [this] { WriteClock(); }, [this] { fimRelogio_(false); });
}

void AjustesControlador::SetClock(const DataHora& quando)
{
    quando_ = quando;
    thread_.Pede(Pedido::WriteClock);
}

void AjustesControlador::WriteClock()
{
    TDataCom& troca = thread_.DataCom();
    const auto relogio = protocol::ComandoRelogio(quando_.dia, quando_.hora, quando_.minuto);
    const auto calendario = protocol::ComandoCalendario(quando_.dia, quando_.mes, quando_.ano);
    bool aceito = false;
    if (relogio && calendario) {
        // Resets the exchange so that an earlier reply left in the shared TDataCom cannot end the
        // loop before the first send.
        troca = TDataCom{relogio.texto, "", kTempoRelogio};
        for (int envio = 0; envio < kEnviosRelogio && troca.response != kRelogioAceito; ++envio) {
            troca = TDataCom{relogio.texto, "", kTempoRelogio};
            thread_.Write(troca);
            thread_.WriteTerminal();
        }
        // Only the clock's reply decides the result: the calendar, sent after the pause, is not
        // checked.
        aceito = troca.response == kRelogioAceito;
        espera_.Sleep(std::chrono::milliseconds(protocol::kPausaCalendarioMs));
        troca = TDataCom{calendario.texto, "", kTempoRelogio};
        thread_.Write(troca);
        thread_.WriteTerminal();
    } else {
        erro_(std::string(protocol::kErroParametros));
    }
    thread_.Limpa(Pedido::WriteClock);
    fimRelogio_(aceito);
}

void AjustesControlador::EnviaConfiguracao(const std::string& marca, const std::string& canal,
                                           const std::string& campo3, const std::string& campo4,
                                           const std::string& campo5)
{
    // Suspend keeps the link thread off the shared exchange while this writes. The catch resumes
    // it before rethrowing, so a throw never leaves it suspended.
    thread_.Suspend();
    try {
        TDataCom& troca = thread_.DataCom();
        troca = TDataCom{};
        const auto comando = protocol::ComandoConfiguraBico(marca, canal, campo3, campo4, campo5);
        if (!comando) {
            erro_(std::string(comando.erro));
        } else {
            troca = TDataCom{comando.texto, "", protocol::kSemResposta};
            thread_.Write(troca);
        }
    } catch (...) {
        thread_.Resume();
        throw;
    }
    thread_.Resume();
}

void AjustesControlador::EnviaSensor(const std::string& comando)
{
    thread_.Suspend();
    try {
        TDataCom& troca = thread_.DataCom();
        troca = TDataCom{comando, "", protocol::kSemResposta};
        thread_.Write(troca);
    } catch (...) {
        thread_.Resume();
        throw;
    }
    thread_.Resume();
}

}  // namespace dvq::link
