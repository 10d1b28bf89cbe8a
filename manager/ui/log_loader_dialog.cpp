/*
 * TForm9 is a wait dialog that, once shown, loads a log file through a one-shot timer, so the load
 * starts after the dialog is on screen. LoadLogFile echoes each line to Memo1 with progress, lets
 * events run so that Parar can be pressed, and hands each classified line to destino_; only a load
 * that reaches the last line closes the dialog.
 */
#include "log_loader_dialog.h"

#include "dvq/files/log_files.h"
#include "platform/status/status.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace dvq::ui {

TForm9::TForm9(platform::Clock& clock, DestinoLog destino, QWidget* parent)
    : DialogoAguarde(parent), clock_(clock), destino_(std::move(destino))
{
    Timer1 = new platform::vcl::TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(kEsperaMs);
    Timer1->OnTimer = [this] { Timer1Timer(); };
    connect(Button29, &QPushButton::clicked, this, [this] { Button29Click(); });
}

void TForm9::FormShow()
{
    MostraFechado();
    parar_ = false;
    Timer1->SetEnabled(true);
}

void TForm9::Timer1Timer()
{
    // Disabled first so that the load runs once per show.
    Timer1->SetEnabled(false);
    LoadLogFile(path_);
}

void TForm9::Button29Click()
{
    clock_.Sleep(std::chrono::milliseconds(1000));
    // Runs inside the loader's processEvents call; the loop sees parar_ at its next line and
    // returns.
    parar_ = true;
    close();
}

void TForm9::LoadLogFile(const QString& path)
{
    // A missing file leaves the grids as they were and the dialog open.
    if (!QFileInfo::exists(path))
        return;
    // Cleared before the read, so a read error leaves the grids empty.
    destino_.limpaGrades();
    const auto linhas = dvq::files::LeLinhas(path.toStdString());
    if (!linhas.ok()) {
        destino_.erro(QString::fromStdString(platform::StatusText(linhas.status())));
        return;
    }
    ProgressBar1->setRange(0, int(linhas->size()));
    int lidas = 0;
    for (const std::string& linha : *linhas) {
        if (parar_)
            return;
        Memo1->appendPlainText(QString::fromStdString(linha));
        ProgressBar1->setValue(++lidas);
        QCoreApplication::processEvents();
        const auto tipo = dvq::files::ClassificaLinhaHistorico(linha);
        using Tipo = dvq::files::LinhaLogHistorico::Tipo;
        if (tipo.tipo == Tipo::Registro) {
            destino_.formatLR(tipo.numero, tipo.registro);
        } else if (tipo.tipo == Tipo::Texto) {
            destino_.adicionaTexto(QString::fromStdString(linha));
        } else if (tipo.tipo == Tipo::Invalida) {
            // The lines so far stay; the dialog waits for "Parar".
            destino_.erro("'" + QString::fromStdString(linha.substr(1, 4)) + "' is not a valid integer value");
            return;
        }
    }
    close();
}

void TForm9::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

}  // namespace dvq::ui
