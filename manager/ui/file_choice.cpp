/*
 * Builds one modal QFileDialog from an EscolhaArquivo: save mode accepts any name, open mode only
 * an existing file, and the first selected path is returned, or an empty text on cancel or no
 * selection.
 */
#include "file_choice.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace dvq::ui {

QString EscolheArquivoQt(QWidget* parent, const EscolhaArquivo& escolha)
{
    QFileDialog dialogo(parent, escolha.titulo, QString(), escolha.filtro);
    dialogo.setAcceptMode(escolha.salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(escolha.salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo.setDefaultSuffix(escolha.extensao);
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, !escolha.confirmaSubstituir);
    // A name typed without an extension takes the one of the chosen filter.
    QObject::connect(&dialogo, &QFileDialog::filterSelected, &dialogo, [&dialogo](const QString& filtro) {
        // E.g. the filter "Arquivos de log (*.log)" captures "log"; a filter with no "*.word" part
        // leaves the suffix as it was.
        const QRegularExpressionMatch extensao = QRegularExpression(R"(\*\.(\w+))").match(filtro);
        if (extensao.hasMatch())
            dialogo.setDefaultSuffix(extensao.captured(1));
    });
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().front();
}

}  // namespace dvq::ui
