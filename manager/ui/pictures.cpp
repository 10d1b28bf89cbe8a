/*
 * Maps each picture value to a PNG resource built into the program and supplies the picture and
 * label controls that report clicks; Pixmap registers the resources on its first call and then
 * loads ":/dvq/<name>.png", where an unknown value gives an empty picture.
 */
#include "pictures.h"

#include <QHash>
#include <QMouseEvent>


// Resources of a static library are registered by hand, once.
static void InitPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace dvq::ui {

namespace {

QString FileName(Figura figura)
{
    static const QHash<int, QString> names{
        {int(Figura::Abastecendo), "abastecendo"},
        {int(Figura::Bloqueada), "bloqueada"},
        {int(Figura::Livre), "livre"},
        {int(Figura::Pronta), "pronta"},
        {int(Figura::Espera), "espera"},
        {int(Figura::Falha), "falha"},
        {int(Figura::Concluiu), "concluiu"},
        {int(Figura::TagAbastecendo), "tag_abastecendo"},
        {int(Figura::TagBloqueada), "tag_bloqueada"},
        {int(Figura::TagConcluiu), "tag_concluiu"},
        {int(Figura::TagLivre), "tag_livre"},
        {int(Figura::TagEspera), "tag_espera"},
        {int(Figura::DiagV), "diag_v"},
        {int(Figura::DiagX), "diag_x"},
        {int(Figura::WirelessOn), "diag_won"},
        {int(Figura::WirelessOff), "diag_woff"},
        {int(Figura::Vazio), "vazio"},
        {int(Figura::Cadeado), "cadeado"},
        {int(Figura::Interrogacao), "interrogacao"},
        {int(Figura::SensorV), "sensor_v"},
        {int(Figura::SensorX), "sensor_x"},
        {int(Figura::SensorCadeado), "sensor_cadeado"},
        {int(Figura::SensorInterrogacao), "sensor_interrogacao"},
        {int(Figura::EtapaNeutra), "etapa_neutral"},
        {int(Figura::EtapaFalhou), "etapa_failed"},
        {int(Figura::EtapaConcluida), "etapa_done"},
    };
    const int id = int(figura);
    // Wifi0 to Wifi15 are consecutive, so the file number is the offset: Wifi0 + 7 gives "wifi_7".
    if (id >= int(Figura::Wifi0) && id <= int(Figura::Wifi15))
        return QString("wifi_%1").arg(id - int(Figura::Wifi0));
    // Values missing from the table, such as Nenhuma, give an empty name.
    return names.value(id);
}

}  // namespace

Figura FiguraWifi(int nivel)
{
    // Levels outside 0..15 show the empty picture; 16 gives Vazio.
    if (nivel < 0 || nivel > 15)
        return Figura::Vazio;
    return Figura(int(Figura::Wifi0) + nivel);
}

QPixmap Pixmap(Figura figura)
{
    // A function-local static is initialised once, so the resources are registered before the
    // first load and never again.
    static const bool registered = [] {
        InitPictureResources();
        return true;
    }();
    (void)registered;
    const QString name = FileName(figura);
    // No name means an empty pixmap, which clears the control.
    if (name.isEmpty())
        return {};
    return QPixmap(":/dvq/" + name + ".png");
}

ImageBox::ImageBox(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void ImageBox::SetPicture(Figura figura)
{
    figura_ = figura;
    // Counted on every call, even when the same picture is set again.
    ++changes_;
    setPixmap(Pixmap(figura));
}

void ImageBox::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first; the signal carries the screen position so a popup can open at
    // the cursor.
    QLabel::mousePressEvent(event);
    emit clicked(this, event->globalPosition().toPoint());
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    emit clicked(this, event->globalPosition().toPoint());
}

}  // namespace dvq::ui
