// The main frame's Language command: the language dialog, and the menu
// texts and the serial status bar in the language chosen.
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/workspace/tree_bar.h"

#include "analyzer/common/resource_ids.h"
#include "analyzer/common/resource_module.h"
#include "analyzer/ui/dialogs/dlg_language.h"
#include "analyzer/ui/docking/dialog_bar.h"
#include "analyzer/ui/frame/language_chooser.h"
#include "analyzer/ui/frame/menu_texts.h"

#include <QMenuBar>

namespace analyzer {

namespace {

constexpr int kMenuWithDocument = 129;

}  // namespace

void CMainFrame::SetLanguageChooser(LanguageChooser* chooser)
{
    languages_ = chooser;
    OnCommand(ID_LANGUAGE, [this] { OnLanguage(); });
}

void CMainFrame::ReloadMenuTexts()
{
    ShowAllMenuTitles();
    ApplyMenuTexts(*menuBar(), actions_, LoadMenuResource(kMenuWithDocument));
    ShowMenuSet();
    UpdateCommands();
}

// Windows and dialogs that are open keep their texts; what is made or
// loaded afterwards comes in the new language.
void CMainFrame::OnLanguage()
{
    if (languages_ == nullptr)
        return;
    CDlgLanguage dialog(this, languages_->Choices(), languages_->Current());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string chosen = dialog.ChosenFile();
    if (chosen.empty())
        return;
    languages_->Choose(chosen);
    ReloadMenuTexts();
    RecreateSerialStatusBar();
    // The workspace bar stays, with the send tree in it as it is: only its
    // texts change.
    if (treeBar_)
        treeBar_->ReloadTexts();
}

// The serial status bar is made again in the language now in use, in the
// place the bar state gives it.
void CMainFrame::RecreateSerialStatusBar()
{
    SaveBarState(app_, "General");
    if (serialBar_ != nullptr) {
        removeDockWidget(serialBar_);
        delete serialBar_;
        serialBar_ = nullptr;
    }
    CreateSerialStatusBar();
    SubclassStatusLamps();
    EnableSerialStatusBar();
    LoadBarState(app_, "General");
}

}  // namespace analyzer
