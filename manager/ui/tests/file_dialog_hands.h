#pragma once
// A person's hands on the system's open and save dialogs.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dvq::ui::testing {

struct EscolhaNoDialogo {
    bool visto = false;
    // The questions the dialog asked after Enter, each answered "No".
    std::vector<QString> perguntas;
};

// Runs abre, which opens a file dialog modally, and plays its user: once the
// dialog is up, olha (if given) sees it, then the name is typed into the
// dialog's name field and Enter pressed, from the event loop, so that a
// question the dialog asks then is heard here. The name is typed, never put
// with selectFile(): Qt leaves a name field that has the focus as it is, and
// whether the dialog's window was activated before the first look is a race.
// After a "No" the user cancels the dialog. A dialog that is still up after
// Enter without a question fails the test at once and is cancelled, so that
// nothing waits on it.
inline EscolhaNoDialogo EscolheNoDialogo(const QString& nome, const std::function<void()>& abre,
                                         const std::function<void(QFileDialog&)>& olha = {})
{
    EscolhaNoDialogo escolha;
    QPointer<QFileDialog> digitado;
    QTimer usuario;
    usuario.setInterval(10);
    QObject::connect(&usuario, &QTimer::timeout, [&] {
        QWidget* ativo = QApplication::activeModalWidget();
        if (auto* pergunta = qobject_cast<QMessageBox*>(ativo)) {
            escolha.perguntas.push_back(pergunta->text());
            pergunta->reject();
            return;
        }
        auto* dialogo = qobject_cast<QFileDialog*>(ativo);
        if (dialogo == nullptr)
            return;
        if (dialogo == digitado) {
            // The Enter posted from the last look has been handled.
            if (escolha.perguntas.empty()) {
                auto* campo = dialogo->findChild<QLineEdit*>("fileNameEdit");
                ADD_FAILURE() << "the file dialog stayed up after Enter on " << nome.toStdString() << " (name field \""
                              << (campo ? campo->text().toStdString() : std::string()) << "\", folder "
                              << dialogo->directory().path().toStdString() << ")";
            }
            dialogo->reject();
            return;
        }
        escolha.visto = true;
        if (olha)
            olha(*dialogo);
        auto* campo = dialogo->findChild<QLineEdit*>("fileNameEdit");
        if (campo == nullptr) {
            ADD_FAILURE() << "the file dialog has no name field";
            dialogo->reject();
            return;
        }
        campo->setText(nome);
        digitado = dialogo;
        QMetaObject::invokeMethod(
            campo, [campo] { QTest::keyClick(campo, Qt::Key_Return); }, Qt::QueuedConnection);
    });
    usuario.start();
    abre();
    EXPECT_TRUE(escolha.visto) << "the file dialog opened";
    return escolha;
}

}  // namespace dvq::ui::testing
