#include "lampada.h"

#include <QPainter>

namespace dvq::legacy {

QColor CorQt(std::uint32_t cor)
{
    return QColor(int(cor & 0xFF), int((cor >> 8) & 0xFF), int((cor >> 16) & 0xFF));
}

Lampada::Lampada(Forma forma, QWidget* parent) : QWidget(parent), forma_(forma)
{
    setFixedSize(forma == Forma::Circulo ? QSize(16, 16) : QSize(20, 16));
}

void Lampada::SetCor(std::uint32_t cor)
{
    if (cor == cor_)
        return;
    cor_ = cor;
    update();
}

void Lampada::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(CorQt(cor_));
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (forma_ == Forma::Circulo)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

}  // namespace dvq::legacy
