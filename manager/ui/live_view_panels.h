#pragma once
// The decoders of the poll replies that draw the main window's live view:
// fuellings, the view of fuellings in progress with their tags, the nozzle
// and identifier states, the pump and sensor diagnostics and the wireless
// levels. They run on the user-interface thread while the link thread waits,
// and keep what they last drew so that a repeated reply costs nothing.
#include "live_view_link.h"
#include "live_view_surface.h"

#include <optional>
#include <string>

namespace dvq::ui {

class LiveViewPanels {
public:
    LiveViewPanels(LiveViewSurface surface, LiveViewLink link);

    void WriteAbastecimento(const std::string& resposta);
    void WriteVisualiza(const std::string& resposta);
    void WriteVisualizaTag(const std::string& resposta);
    void WriteStatus(const std::string& resposta);
    void WriteStatusTgx(const std::string& resposta);
    void WriteDiagnosticos(const std::string& resposta);
    void WriteWireless(const std::string& resposta);

    // The next diagnostics replies are drawn in full.
    void ResetDiagnosticos();
    // Forget the last fuelling shown (the link thread's reset).
    void ResetAbastecimento() { ultimoAbastecimento_.clear(); }
    void SetLink(LiveViewLink link) { link_ = std::move(link); }

private:
    bool Terminado() const { return link_.terminado && link_.terminado(); }
    void DesenhaDiagnosticos(const std::string& resposta, bool sensores);

    LiveViewSurface surface_;
    LiveViewLink link_;
    std::string ultimoAbastecimento_;
    // Nothing after a reset: no reply equals it, so the next one is drawn.
    std::optional<std::string> ultimoDiagBombas_;
    std::optional<std::string> ultimoDiagSensores_;
};

}  // namespace dvq::ui
