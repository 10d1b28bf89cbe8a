#pragma once
// The docking frames: a main window whose bars dock on any side it allows
// and float in their own windows, and whose bar placement is kept in the
// settings under a profile name. CToolbarMDIFrameWnd adds the
// multiple-document client in the middle.
#include <QMainWindow>

#include <cstdint>
#include <string>
#include <vector>

class QDockWidget;
class QMdiArea;
class QToolBar;

namespace platform::mfc {
class CWinApp;
}

namespace analyzer::docking {

class CToolbarControlBar;

class CToolbarFrameWnd : public QMainWindow {
public:
    explicit CToolbarFrameWnd(QWidget* parent = nullptr);

    // Sides (CBRS_ALIGN_*) that bars may dock on; before any bar docks.
    void EnableDocking(std::uint32_t sides);
    // Docks the bar on the first side it and the frame both allow.
    void DockControlBar(QToolBar* bar);
    void DockControlBar(QDockWidget* bar);
    // Docks the bar on one side.
    void DockControlBar(QDockWidget* bar, std::uint32_t side);
    // Floats the bar with its top left corner at point, in screen
    // coordinates; alignment is the side it takes when docked again.
    void FloatControlBar(QDockWidget* bar, const QPoint& point, std::uint32_t alignment);

    // Where every bar is and how big, in one string value of the profile
    // section. Bars are known by their object names.
    void SaveBarState(platform::mfc::CWinApp& app, const std::string& profile) const;
    // False, changing nothing, when there is no saved state or it does not
    // fit the bars of this frame. A control bar docked at the top or bottom
    // keeps its own docked height, not the saved one.
    bool LoadBarState(platform::mfc::CWinApp& app, const std::string& profile);

    std::uint32_t DockingSides() const { return sides_; }

protected:
    // A separator dragged by the user sets the docked heights; any other
    // change of the frame's size gives the bars their docked heights back.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<CToolbarControlBar*> ControlBars() const;
    // Gives each control bar docked at the top or bottom its docked height.
    void ApplyDockedHeights();
    // Takes each such bar's height as its docked height.
    void KeepDockedHeights();

    std::uint32_t sides_ = 0;
    bool draggingSeparator_ = false;
    bool heightsQueued_ = false;
};

class CToolbarMDIFrameWnd : public CToolbarFrameWnd {
public:
    explicit CToolbarMDIFrameWnd(QWidget* parent = nullptr);
    QMdiArea* MdiClient() const { return mdi_; }

private:
    QMdiArea* mdi_;
};

}  // namespace analyzer::docking
