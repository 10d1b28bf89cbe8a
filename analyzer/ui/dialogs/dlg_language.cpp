/*
 * Dialog that lists language names and maps the chosen one back to its file name. The constructor
 * builds two maps: file to name, to preselect the current file, and name to file, for ChosenFile.
 * The title and button texts come from the dialog's string resources, with English fallbacks.
 */
#include "analyzer/ui/dialogs/dlg_language.h"

#include "analyzer/common/resource_module.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace analyzer {

CDlgLanguage::CDlgLanguage(QWidget* parent, const std::vector<LanguageChoice>& choices, const std::string& current)
    : QDialog(parent), list_(new QListWidget(this))
{
    setWindowTitle(QString::fromStdString(LoadDialogString(IDD, 0, "Select language")));
    list_->setObjectName(QString::number(IDC_LANGUAGES));
    for (const LanguageChoice& choice : choices) {
        // A repeated file or language name overwrites the earlier map entry, while the list still
        // shows every choice.
        nameByFile_[choice.fileName] = choice.languageName;
        fileByName_[choice.languageName] = choice.fileName;
        list_->addItem(QString::fromStdString(choice.languageName));
    }
    // An unknown current file leaves no row selected.
    const auto selected = nameByFile_.find(current);
    if (selected != nameByFile_.end()) {
        const auto items = list_->findItems(QString::fromStdString(selected->second), Qt::MatchExactly);
        if (!items.isEmpty())
            list_->setCurrentItem(items.front());
    }
    // Double-clicking a row accepts the dialog just as OK does.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(LoadDialogString(IDD, 1, "OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromStdString(LoadDialogString(IDD, 2, "Cancel")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

std::string CDlgLanguage::ChosenFile() const
{
    const QListWidgetItem* item = list_->currentItem();
    // No current row, a current row that is not selected, or a name missing from the map each give
    // an empty string.
    if (item == nullptr || !item->isSelected())
        return {};
    const auto found = fileByName_.find(item->text().toStdString());
    return found == fileByName_.end() ? std::string() : found->second;
}

}  // namespace analyzer
