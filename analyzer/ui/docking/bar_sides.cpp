/*
 * Converts a bit set of the CBRS_ALIGN side flags into Qt's dock or toolbar area types. The two
 * set functions map each flag on its own, so CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM gives Top|Bottom.
 * DockArea needs one area and takes the first set flag in the order left, top, right, bottom, so
 * the same input gives Top.
 */
#include "analyzer/ui/docking/bar_sides.h"

namespace analyzer::docking {

Qt::DockWidgetAreas DockAreas(std::uint32_t sides)
{
    Qt::DockWidgetAreas areas;
    if (sides & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftDockWidgetArea;
    if (sides & CBRS_ALIGN_TOP)
        areas |= Qt::TopDockWidgetArea;
    if (sides & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightDockWidgetArea;
    if (sides & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomDockWidgetArea;
    return areas;
}

Qt::ToolBarAreas ToolBarAreas(std::uint32_t sides)
{
    Qt::ToolBarAreas areas;
    if (sides & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (sides & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (sides & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    if (sides & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    return areas;
}

Qt::DockWidgetArea DockArea(std::uint32_t sides)
{
    if (sides & CBRS_ALIGN_LEFT)
        return Qt::LeftDockWidgetArea;
    if (sides & CBRS_ALIGN_TOP)
        return Qt::TopDockWidgetArea;
    if (sides & CBRS_ALIGN_RIGHT)
        return Qt::RightDockWidgetArea;
    if (sides & CBRS_ALIGN_BOTTOM)
        return Qt::BottomDockWidgetArea;
    // With no side flag set, the single-area form falls back to the left area, while the set forms
    // return an empty set.
    return Qt::LeftDockWidgetArea;
}

}  // namespace analyzer::docking
