#pragma once
// A lamp: a small filled shape whose colour and hint tell a state. Used for the
// nozzle lamps, the legend, the network lamp and the port lamp.
#include <QWidget>

#include <cstdint>

namespace dvq::legacy {

class Lampada : public QWidget {
    Q_OBJECT
public:
    enum class Forma { Retangulo, Circulo };
    explicit Lampada(Forma forma, QWidget* parent = nullptr);

    // A class-library colour value, 0x00BBGGRR.
    void SetCor(std::uint32_t cor);
    std::uint32_t Cor() const { return cor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Forma forma_;
    std::uint32_t cor_ = 0xC0C0C0;
};

// The Qt colour of a class-library colour value.
QColor CorQt(std::uint32_t cor);

}  // namespace dvq::legacy
