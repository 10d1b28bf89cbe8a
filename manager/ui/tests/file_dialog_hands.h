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

#include <chrono>
#include <functional>
#include <vector>

namespace dvq::ui::testing {

struct EscolhaNoDialogo {
    bool visto = false;
    // The questions the dialog asked after Enter, each answered "No".
    std::vector<QString> perguntas;
};

// Runs abre, which opens a file dialog modally, and plays its user: once the
// dialog is up, olha (if given) sees it; once the dialog is the active window
// the user clicks into its name field, types the name key by key over what
// the field held (Ctrl+A first) and presses Enter, from the event loop, so
// that a question the dialog asks then is heard here. The name is typed,
// never put with selectFile() or setText(): keys go through what the dialog
// does with a user's keys (its completer, its file list following the name).
// Whether the dialog's window is active at the first look is a race, and a
// field without the focus is not where a user types (the dialog's file list
// then writes the name of a file it selects over the field): the user waits
// for the window, with a bound. After a "No" the user cancels the dialog. A
// dialog that is still up after Enter without a question, or whose field
// does not show what was typed, fails the test at once and is cancelled, so
// that nothing waits on it.
inline EscolhaNoDialogo EscolheNoDialogo(const QString& nome, const std::function<void()>& abre,
                                         const std::function<void(QFileDialog&)>& olha = {})
{
    EscolhaNoDialogo escolha;
    QPointer<QFileDialog> visto;
    QPointer<QFileDialog> digitado;
    std::chrono::steady_clock::time_point limite;
    // olha may serve events, and with them this timer: one look at a time.
    bool olhando = false;
    QTimer usuario;
    usuario.setInterval(10);
    QObject::connect(&usuario, &QTimer::timeout, [&] {
        if (olhando)
            return;
        QWidget* ativo = QApplication::activeModalWidget();
        if (auto* pergunta = qobject_cast<QMessageBox*>(ativo)) {
            escolha.perguntas.push_back(pergunta->text());
            pergunta->reject();
            return;
        }
        auto* dialogo = qobject_cast<QFileDialog*>(ativo);
        if (dialogo == nullptr)
            return;
        auto* campo = dialogo->findChild<QLineEdit*>("fileNameEdit");
        const auto desiste = [&](const std::string& porque) {
            ADD_FAILURE() << porque << " (typing " << nome.toStdString() << "; name field \""
                          << (campo ? campo->text().toStdString() : std::string()) << "\", folder "
                          << dialogo->directory().path().toStdString() << ")";
            dialogo->reject();
        };
        if (dialogo == digitado) {
            // The Enter posted from the last look has been handled.
            if (escolha.perguntas.empty())
                desiste("the file dialog stayed up after Enter");
            else
                dialogo->reject();
            return;
        }
        if (dialogo != visto) {
            visto = dialogo;
            escolha.visto = true;
            limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            if (olha) {
                olhando = true;
                olha(*dialogo);
                olhando = false;
            }
            dialogo->activateWindow();
        }
        if (campo == nullptr)
            return desiste("the file dialog has no name field");
        if (!dialogo->isActiveWindow()) {
            if (std::chrono::steady_clock::now() > limite)
                desiste("the file dialog never became the active window");
            return;
        }
        if (!campo->hasFocus())
            QTest::mouseClick(campo, Qt::LeftButton);
        if (!campo->hasFocus())
            return desiste("a click into the file dialog's name field left the focus elsewhere");
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, nome);
        if (campo->text() != nome)
            return desiste("the name field shows other than what was typed");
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
