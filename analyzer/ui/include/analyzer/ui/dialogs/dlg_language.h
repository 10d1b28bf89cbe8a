#pragma once
// CDlgLanguage: the choice of the language the analyzer shows its texts in,
// among the program's own and the language libraries that fit this build.
#include "analyzer/resources/language_library.h"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QListWidget;

namespace analyzer {

class CDlgLanguage : public QDialog {
public:
    static constexpr int IDD = 169;
    static constexpr int IDC_LANGUAGES = 1055;

    // choices: the program's own language first (FindLanguageLibraries);
    // current: the file name in the settings, kProgramResources for the
    // program's own.
    CDlgLanguage(QWidget* parent, const std::vector<LanguageChoice>& choices, const std::string& current);

    // After OK: the file name of the language chosen; empty when none was
    // selected.
    std::string ChosenFile() const;

    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
    std::map<std::string, std::string> nameByFile_;
    std::map<std::string, std::string> fileByName_;
};

}  // namespace analyzer
