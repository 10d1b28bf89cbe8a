#pragma once
// The controls the live view draws into, on the fuellings, diagnostics and
// wireless pages. The decoders see these and nothing else of the window.
#include "pictures.h"
#include "por_bico.h"

#include "platform/vcl/string_grid.h"

#include <QString>

#include <functional>

class QCheckBox;

namespace dvq::ui {

struct LiveViewSurface {
    // Fuellings page: a fuelling reply becomes the next line of its grid.
    std::function<void(const QString& resposta)> FormatAb;
    // "Limpar Abastecidas": while checked, stored fuellings are acknowledged.
    const QCheckBox* CheckBox2 = nullptr;
    platform::vcl::TStringGrid* GridVs = nullptr;
    PorBico<ImageBox*> st{};
    PorBico<ImageBox*> tagSt{};
    // Diagnostics page.
    PorBico<ImageBox*> C{};
    PorBico<ClickLabel*> LabelC{};
    PorBico<ImageBox*> SC{};
    PorBico<ClickLabel*> LabelSC{};
    // Wireless page.
    PorBico<ImageBox*> LQI{};
    PorBico<ImageBox*> RSSI{};
};

}  // namespace dvq::ui
