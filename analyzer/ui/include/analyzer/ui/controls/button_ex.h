#pragma once
// A lamp that shows one line signal: lit while its signal is on and a
// connection is up, unlit otherwise, greyed while disabled.
#include <QAbstractButton>

#include <functional>

namespace analyzer {

class CButtonEx : public QAbstractButton {
public:
    // connected: whether a connection is up, asked at each repaint.
    explicit CButtonEx(std::function<bool()> connected, QWidget* parent = nullptr);

    void SetOn(bool on);
    void SetEnabled(bool enabled);
    bool IsOn() const { return on_; }
    bool IsLampEnabled() const { return enabled_; }

    enum class Look { Lit, Unlit, Disabled };
    Look CurrentLook() const;

    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<bool()> connected_;
    bool on_ = false;
    bool enabled_ = true;
};

}  // namespace analyzer
