#pragma once
// The page "Identificações", which starts hidden and is never shown.
#include "platform/vcl/string_grid.h"

#include <QWidget>

namespace dvq::ui {

class IdentificationsPage : public QWidget {
    Q_OBJECT
public:
    explicit IdentificationsPage(QWidget* parent = nullptr);

    void InicializaGrids();

    platform::vcl::TStringGrid* GridID;
};

}  // namespace dvq::ui
