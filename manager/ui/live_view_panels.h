#pragma once
// The decoders of the poll replies that draw the main window's live view:
// fuellings, the view of fuellings in progress with their tags, the nozzle
// and identifier states, the pump and sensor diagnostics and the wireless
// levels. They run on the user-interface thread while the link thread waits,
// and keep what they last drew so that a repeated reply costs nothing.
#include "live_view_link.h"
#include "live_view_surface.h"

#include "dvq/protocol/poll_reply.h"

#include <optional>
#include <string>

namespace dvq::ui {

class LiveViewPanels {
public:
    LiveViewPanels(LiveViewSurface surface, LiveViewLink link);

    void WriteAbastecimento(const dvq::protocol::RespostaAbastecimento& resposta);
    void WriteVisualiza(const dvq::protocol::TVisualizacao& visualizacao);
    void WriteVisualizaTag(const dvq::protocol::TVisualizacaoTag& visualizacao);
    void WriteStatus(const dvq::protocol::TStatusBicos& status);
    void WriteStatusTgx(const dvq::protocol::TStatusTgx& status);
    void WriteDiagnosticos(const dvq::protocol::TDiagnostico& diagnostico);
    void WriteWireless(const dvq::protocol::TDiagnosticoWireless& wireless);

    // The next diagnostics replies are drawn in full.
    void ResetDiagnosticos();
    // Forget the last fuelling shown (the link thread's reset).
    void ResetAbastecimento() { ultimoAbastecimento_.clear(); }
    void SetLink(LiveViewLink link) { link_ = std::move(link); }

private:
    bool Terminado() const { return link_.terminado && link_.terminado(); }

    LiveViewSurface surface_;
    LiveViewLink link_;
    std::string ultimoAbastecimento_;
    // Nothing after a reset: no reply equals it, so the next one is drawn.
    std::optional<std::string> ultimoDiagBombas_;
    std::optional<std::string> ultimoDiagSensores_;
};

}  // namespace dvq::ui
