#pragma once
// The pictures of the main window and its dialogs, and the picture control
// that shows them. The pictures are PNG files of our own, compiled into the
// program (tools/ui-pictures makes them).
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace dvq::ui {

enum class Figura {
    Nenhuma,
    // Pump states; the free and blocked ones also mark a link open or closed.
    Abastecendo, Bloqueada, Livre, Pronta, Espera, Falha, Concluiu,
    // The identifier's own states.
    TagAbastecendo, TagBloqueada, TagConcluiu, TagLivre, TagEspera,
    // Diagnostics.
    DiagV, DiagX, WirelessOn, WirelessOff, Vazio, Cadeado, Interrogacao,
    SensorV, SensorX, SensorCadeado, SensorInterrogacao,
    // The 16 wireless levels follow Wifi0 in order.
    Wifi0, Wifi15 = Wifi0 + 15,
    // The connecting dialog's stage pictures.
    EtapaNeutra, EtapaFalhou, EtapaConcluida,
};

// The picture of a wireless level 0..15.
Figura FiguraWifi(int nivel);

QPixmap Pixmap(Figura figura);

// A picture control that remembers which picture it shows, so that the
// window can compare and tests can read it.
class ImageBox : public QLabel {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    void SetPicture(Figura figura);
    Figura Picture() const { return figura_; }
    // How many times a picture was actually put on the control.
    int Changes() const { return changes_; }

signals:
    void clicked(ImageBox* self, QPoint globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Figura figura_ = Figura::Nenhuma;
    int changes_ = 0;
};

// A label that reports a click with its position, for the diagnostics and
// wireless pages.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked(ClickLabel* self, QPoint globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace dvq::ui
