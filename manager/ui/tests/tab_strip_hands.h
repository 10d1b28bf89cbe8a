#pragma once
// What a hand and a wheel do to a tab strip: the wheel over the strip both
// ways, Ctrl+Tab and Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp, the arrows, Home
// and End on the strip, and a click at every point of it. afterEach runs
// after every step (a test that talks to a peer lets the link turn there).
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <utility>

namespace dvq::ui::testing {

inline void TryEveryWayOverTheTabStrip(QTabWidget& tabs, const std::function<void()>& afterEach = [] {})
{
    QTabBar* bar = tabs.tabBar();
    const auto wheel = [&](int delta) {
        const QPointF at = QRectF(bar->rect()).center();
        QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &event);
        afterEach();
    };
    const auto key = [&](QWidget* target, Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(target, k, modifiers);
        afterEach();
    };
    const int steps = tabs.count() + 1;
    for (int i = 0; i < steps; ++i)
        wheel(-120);
    for (int i = 0; i < steps; ++i)
        wheel(120);
    using Tecla = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    for (const auto& [k, modifiers] : {Tecla{Qt::Key_Tab, Qt::ControlModifier},
                                       Tecla{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                                       Tecla{Qt::Key_PageDown, Qt::ControlModifier},
                                       Tecla{Qt::Key_PageUp, Qt::ControlModifier}})
        for (int i = 0; i < steps; ++i)
            key(&tabs, k, modifiers);
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left})
        for (int i = 0; i < steps; ++i)
            key(bar, k, Qt::NoModifier);
    key(bar, Qt::Key_End, Qt::NoModifier);
    key(bar, Qt::Key_Home, Qt::NoModifier);
    for (int x = 1; x < bar->width(); x += 6) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, bar->height() / 2));
        afterEach();
    }
}

}  // namespace dvq::ui::testing
