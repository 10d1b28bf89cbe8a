#pragma once
// The open and save dialogs of the pages, behind one call that tests answer.
#include <QString>

#include <functional>

class QWidget;

namespace dvq::ui {

struct EscolhaArquivo {
    bool salvar = false;
    QString titulo;
    // Qt's form: "Arquivos de log (*.log)".
    QString filtro;
    // Added to a name typed without one, e.g. "log".
    QString extensao;
    // The dialog asks before a save over an existing file. Off where the page
    // itself refuses an existing file: asking first would promise a replace
    // that never comes.
    bool confirmaSubstituir = true;
};

// The chosen path, or an empty text when the user cancelled.
using EscolheArquivo = std::function<QString(const EscolhaArquivo&)>;

// The system's file dialog over parent.
QString EscolheArquivoQt(QWidget* parent, const EscolhaArquivo& escolha);

}  // namespace dvq::ui
