#include "file_choice.h"

#include <QFileDialog>

namespace dvq::ui {

QString EscolheArquivoQt(QWidget* parent, const EscolhaArquivo& escolha)
{
    QFileDialog dialogo(parent, escolha.titulo, QString(), escolha.filtro);
    dialogo.setAcceptMode(escolha.salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(escolha.salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo.setDefaultSuffix(escolha.extensao);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().front();
}

}  // namespace dvq::ui
