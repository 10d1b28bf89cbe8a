/*
 * Builds the manager's windows and wires them together. The constructor makes the login window
 * with two callbacks: one opens the main window at the chosen level, the other quits.
 * OpenMainWindow makes a new debug window attached to the trace, then the main window. It hands
 * that window a factory for its link thread and a callback that closes the login window. The
 * trace, the message dialog, the progress dialog and the connecting dialog are members of the
 * program, so each main window it opens shares them.
 */
#include "manager_program.h"

#include "program_version.h"
#include "pages/cards_page.h"
#include "pages/configuration_page.h"
#include "pages/events_page.h"
#include "pages/history_page.h"
#include "thread_lan_control.h"

#include <QApplication>

namespace dvq::ui {

ManagerProgram::ManagerProgram(platform::settings::Store& store, Options options, std::unique_ptr<TForm7> dialog)
    : options_(std::move(options)), trace_(options_.clock),
      dialog_(dialog ? std::move(dialog) : std::make_unique<TForm7>()), progresso_(options_.clock),
      conectando_(options_.clock), debug_(std::make_unique<TfrmDebug>())
{
    login_ = std::make_unique<TForm4>(LoginEnvironment{
        options_.clock,
        *dialog_,
        ManagerSettings::Load(store),
        [this](NivelAcesso nivel) { OpenMainWindow(nivel); },
        [this] { Quit(); },
    });
}

ManagerProgram::~ManagerProgram()
{
    // The main window, and the link control it holds, goes first. The default member order would
    // destroy the login window before it.
    mainWindow_.reset();
}

void ManagerProgram::OpenMainWindow(NivelAcesso nivel)
{
    // A fresh debug window receives the trace from here on.
    debug_ = std::make_unique<TfrmDebug>();
    debug_->Attach(trace_);
    mainWindow_ = std::make_unique<TForm1>(
        MainWindowEnvironment{options_.clock, trace_, *dialog_, *debug_, progresso_, conectando_, kVersao,
                              [this](TForm1& window) {
                                  return std::make_unique<ThreadLanControl>(
                                      window,
                                      JanelasLeitura{window.Historico(), window.Eventos(), &window.Cartoes(),
                                                     [&window](bool aceito) { window.Configuracao().RelogioAtualizado(aceito); }},
                                      trace_,
                                      options_.clock, options_.tcpPort, options_.fimMemoriaCartoesAntiga);
                              },
                              // Closing the login window, the main form, ends the program.
                              [this] { login_->close(); }},
        nivel);
    mainWindow_->show();
}

void ManagerProgram::Quit()
{
    // A quit function given in the options takes the place of QApplication::quit.
    if (options_.quit)
        options_.quit();
    else
        QApplication::quit();
}

}  // namespace dvq::ui
