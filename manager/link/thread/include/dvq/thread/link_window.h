#pragma once
// What the link thread asks of the main window. Every call comes on the
// user-interface thread, while the link thread waits. Texts are UTF-8, except
// the terminal lines, which carry the controller's 8-bit bytes.
#include "dvq/protocol/identification.h"
#include "dvq/protocol/poll_reply.h"

#include <string>

namespace dvq::link {

class LinkWindow {
public:
    virtual ~LinkWindow() = default;

    // What the polling list and the poll rate depend on.
    virtual int ActivePage() const = 0;
    virtual bool LimparAbastecidas() const = 0;
    virtual int PollIntervalPosition() const = 0;

    // Status bar panels 1 and 2, the network picture and the serial number.
    virtual void SetStatusPanel(int panel, const std::string& text) = 0;
    virtual void SetNetworkPicture(bool livre) = 0;
    virtual void SetLabelSerie(const std::string& text) = 0;
    // The message dialog with kind 1 and one "Ok".
    virtual void ShowError(const std::string& text) = 0;

    // The connecting dialog's stages: 1 opening, 2 serial number, 3 status.
    virtual void ConnectingStage(int stage, const std::string& text) = 0;
    virtual void StageDone(int stage) = 0;
    virtual void StageFailed(int stage) = 0;
    virtual void CloseConnecting() = 0;

    // The link's events.
    virtual void IndySocket1Connected() = 0;
    virtual void IndySocket1Disconnected() = 0;
    virtual void TcpConnectFailed() = 0;
    virtual void ComPortAfterOpen() = 0;
    virtual void ComPortAfterClose() = 0;
    // The serial port closed by itself (its far end hung up); the link
    // thread opens it again as soon as it can, until it is closed.
    virtual void ComPortLost() = 0;

    // One line of the terminal ("Comando : ..." or "Resposta: ...").
    virtual void TraceRXU(const std::string& line) = 0;
    // A poll reply, decoded into its record.
    virtual void Decode(const protocol::RespostaPolling& resposta) = 0;
    // The controller's identification changed.
    virtual void IdentificationChanged(const protocol::Identificacao& identificacao) = 0;
};

}  // namespace dvq::link
