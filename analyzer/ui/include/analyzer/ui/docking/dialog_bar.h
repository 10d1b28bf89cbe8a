#pragma once
// A bar that holds a panel of controls, docked on a side or floating.
#include <QDockWidget>

#include <cstdint>

namespace analyzer::docking {

class CToolbarFrameWnd;

class CDialogBar : public QDockWidget {
public:
    CDialogBar() = default;
    // Puts panel in the bar and names the bar by id; the bar is not docked
    // yet and docks nowhere until EnableDocking.
    bool Create(CToolbarFrameWnd* parent, QWidget* panel, unsigned id);
    // Sides it may dock on.
    void EnableDocking(std::uint32_t sides);
};

}  // namespace analyzer::docking
