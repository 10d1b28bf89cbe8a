#pragma once
// CCaption: paints the title bar of a document window (a child of the main
// frame's multiple-document area) itself. The caption is drawn once per
// state (active, inactive) into a bitmap kept for the caption's size and
// copied onto the window after the window has painted its frame; a new
// size, title, palette or style makes both bitmaps again.
//
// The main window's own caption is the desktop's window manager's and is
// not painted here.
#include "analyzer/ui/painting/subclass_wnd.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <array>
#include <vector>

class QPainter;
class QStyleOptionTitleBar;

namespace analyzer {

// The caption buttons laid from the right edge leftwards.
enum class CaptionButton { Close, Maximize, Restore, Help, Minimize };

// Which buttons a window with these flags and state shows, right to left.
std::vector<CaptionButton> CaptionButtonsFor(Qt::WindowFlags flags, Qt::WindowStates state);

class CCaption : public CSubclassWnd {
public:
    CCaption();

    bool WindowProc(QEvent* event) override;

    // Forgets the cached size (both bitmaps are made again) and repaints.
    virtual void Refresh();
    // Draws the bitmap of the current state onto the window.
    virtual void PaintCaption(QPainter& window);
    // Paints background, icon, buttons, bottom line and text.
    virtual void DrawCaption(QPainter& bitmap);
    virtual void PaintBackground(QPainter& bitmap);
    // Each returns the width it takes; without a painter only the width.
    virtual int PaintIcon(QPainter* bitmap);
    virtual int PaintButtons(QPainter* bitmap);
    virtual void PaintText(QPainter& bitmap);
    virtual void PaintBottomLine(QPainter& bitmap);
    // In the window's coordinates; empty when the window shows no title bar.
    virtual QRect GetCaptionRect() const;
    virtual QFont GetFont(bool active) const;
    // In the bitmap's coordinates.
    virtual QRect GetTextRect() const;

    virtual void OnNcPaint(const QRegion& region);
    // Returns true: the event is taken.
    virtual bool OnNcActivate(bool active);
    virtual void OnSetText();
    virtual void OnSysColorChange();

    bool IsActiveShown() const { return active_; }
    // The bitmap of one state as last made; null before its first paint.
    const QPixmap& Bitmap(bool active) const { return bitmaps_[active ? 1 : 0]; }
    // The title as it fits the text rectangle.
    QString FittedText() const;

protected:
    // Whether step "the main frame's active child follows" applies.
    virtual bool FollowsActiveChild() const { return true; }

private:
    // The state the window asks for: active unless disabled or deactivated.
    bool RequestedState() const;
    void InitTitleBarOption(QStyleOptionTitleBar& option) const;

    QColor background_;
    std::array<QPixmap, 2> bitmaps_;
    QSize cachedSize_;
    bool active_ = false;
};

// The caption the child frames own: the same, without passing activation on
// to an active child (a child frame is its own active frame).
class CSingleLineCaption : public CCaption {
protected:
    bool FollowsActiveChild() const override { return false; }
};

}  // namespace analyzer
