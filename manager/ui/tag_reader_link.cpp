/*
 * Reads tag frames from a serial port and turns each valid code into a timestamped read for
 * several optional consumers. Received bytes go to a collector that cuts them into whole frames.
 * Each frame is traced, its code checked, and the read passed on. Open and close events are
 * forwarded to the environment's callbacks, and any callback left empty is skipped.
 */
#include "tag_reader_link.h"

#include "platform/text/cp1252.h"
#include "platform/vcl/com_port.h"

#include <ctime>

namespace dvq::ui {

TagReaderLink::TagReaderLink(TagReaderEnvironment environment, QObject* parent)
    : QObject(parent),
      env_(std::move(environment)),
      ComPortRXU(std::make_unique<platform::vcl::TComPort>(std::move(env_.port), this))
{
    ComPortRXU->LineSettings.baudRate = 9600;
    ComPortRXU->OnRxChar = [this](int count) { ComPortRXURxChar(count); };
    ComPortRXU->AfterOpen = [this] {
        if (env_.afterOpen)
            env_.afterOpen();
    };
    ComPortRXU->AfterClose = [this] {
        if (env_.afterClose)
            env_.afterClose();
    };
}

TagReaderLink::~TagReaderLink() = default;

platform::Status TagReaderLink::Abre(const std::string& nomePorta)
{
    ComPortRXU->Port = nomePorta;
    return ComPortRXU->Open();
}

void TagReaderLink::Fecha() { ComPortRXU->Close(); }

bool TagReaderLink::Aberta() const { return ComPortRXU->Connected(); }

void TagReaderLink::ComPortRXURxChar(int count)
{
    // Bytes that arrive after the port closed are dropped and never reach the collector.
    if (!ComPortRXU->Connected())
        return;
    // One read can complete zero, one or several frames. A partial frame stays in the collector
    // until the rest arrives.
    for (const std::string& frame : coletor_.Recebe(ComPortRXU->ReadStr(count)))
        Frame(frame);
}

std::string TagReaderLink::LeituraAgora(const std::string& codigo) const
{
    const std::time_t agora = std::chrono::system_clock::to_time_t(env_.clock.WallNow());
    std::tm local{};
    ::localtime_r(&agora, &local);
    // tm_mon counts from 0, so +1 gives the month 1 to 12. The read carries the local day, hour,
    // minute and month.
    return dvq::protocol::LeituraConvertida(codigo, local.tm_mday, local.tm_hour, local.tm_min, local.tm_mon + 1);
}

void TagReaderLink::Frame(const std::string& frame)
{
    // Every frame is traced before it is checked, including ones that are refused.
    env_.trace("[RXU]:" + frame);
    const auto codigo = dvq::protocol::CodigoRXU(frame);
    if (!codigo) {
        env_.trace(platform::text::Utf8ToCp1252("[RXU]: código de tag inválido, ignorado"));
        return;
    }
    if (env_.codigoLido)
        env_.codigoLido(LeituraAgora(*codigo));
    if (env_.leituraCartao)
        env_.leituraCartao(QString::fromStdString(LeituraAgora(*codigo)));
    if (env_.gravaDireto)
        env_.gravaDireto(*codigo, frame);
}

}  // namespace dvq::ui
