#pragma once
// A docking bar that remembers its docked height and its floating size and
// lays out its own client area: the frame sets the sizes before docking and
// reads them back when it closes.
#include <QDockWidget>

#include <cstdint>

namespace analyzer::docking {

class CToolbarFrameWnd;

class CToolbarControlBar : public QDockWidget {
public:
    // options: reserved bits of the bar's kind; kept, not interpreted.
    explicit CToolbarControlBar(std::int32_t options);

    // Names the bar by id, titles it and makes it a bar of parent. The
    // rectangle is the bar's first client size; the docking sides come from
    // EnableDocking, not from style. className and context are accepted for
    // the callers' sake: no window class or creation context exists here.
    virtual bool Create(const char* className, const QString& windowName, std::uint32_t style, const QRect& rect,
                        CToolbarFrameWnd* parent, unsigned id, void* context = nullptr);

    // The size the bar asks for: docked across the top or bottom, its
    // client area the docked height high; floating, the floating size.
    virtual QSize CalcFixedLayout(bool stretch, bool horizontal) const;

    // Sides it may dock on; before docking.
    void EnableDocking(std::uint32_t sides);
    bool IsProbablyFloating() const { return isFloating(); }
    // Docked on the top or bottom side of the frame.
    bool DockedAcross() const;

    // Pixels, kept up to date as the user resizes the bar: the height of
    // the client area while docked (taken when the user drags the frame's
    // separator), the whole bar while floating.
    std::int32_t dockedHeight = 150;
    std::int32_t floatingWidth = 400;
    std::int32_t floatingHeight = 150;

    std::int32_t Options() const { return options_; }
    // The area the bar's own children are placed in.
    QWidget* Client() const { return client_; }

protected:
    // Called after the client area changed size; the two further values are
    // 0 here, left for bars that lay out by more than the size.
    virtual void RecalcBarLayout(int width, int height, int, int) = 0;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ClientArea;
    std::int32_t options_;
    QWidget* client_;
};

}  // namespace analyzer::docking
