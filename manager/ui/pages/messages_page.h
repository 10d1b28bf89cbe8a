#pragma once
// The page "Mensagens", which starts hidden and is never shown.
#include <QWidget>

class QPlainTextEdit;

namespace dvq::ui {

class MessagesPage : public QWidget {
    Q_OBJECT
public:
    explicit MessagesPage(QWidget* parent = nullptr);

    QPlainTextEdit* MemoMensagens;
};

}  // namespace dvq::ui
