/*
 * Builds the information bar's grid of labels from kRows and finds them again by numeric id. Each
 * row puts a caption label in the first column and a selectable value label in the second. A row
 * without a caption lets its value span both columns. Both kinds of label sit in labels_ under
 * their ids, which are also their object names.
 */
#include "analyzer/ui/frame/info_bar_panel.h"

#include <QGridLayout>
#include <QLabel>

namespace analyzer {

namespace {

// The value controls start as a dash with room for a time behind it.
const QString kInitial = QStringLiteral("-                              ");

constexpr struct {
    // A caption of 0 gives the row no caption label, and its text is then not read.
    int caption;  // 0: none
    const char* text;
    int value;
} kRows[] = {
    {0, nullptr, InfoBarPanel::kByte},
    {1079, "Abs. time:", InfoBarPanel::kAbsoluteTime},
    {1080, "Rel. time:", InfoBarPanel::kRelativeTime},
    {1081, "Delta time:", InfoBarPanel::kDeltaTime},
};

}  // namespace

InfoBarPanel::InfoBarPanel(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    int row = 0;
    for (const auto& r : kRows) {
        auto* value = new QLabel(kInitial);
        value->setObjectName(QString::number(r.value));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (r.caption != 0) {
            auto* caption = new QLabel(QString::fromLatin1(r.text));
            caption->setObjectName(QString::number(r.caption));
            grid->addWidget(caption, row, 0);
            // Caption labels are registered as well, so EnableTimes can grey them together with
            // their values.
            labels_[r.caption] = caption;
            grid->addWidget(value, row, 1);
        } else {
            grid->addWidget(value, row, 0, 1, 2);
        }
        labels_[r.value] = value;
        ++row;
    }
}

QString InfoBarPanel::Text(int id) const
{
    const auto it = labels_.find(id);
    // An unknown id yields an empty string rather than an error.
    return it == labels_.end() ? QString() : it->second->text();
}

void InfoBarPanel::SetText(int id, const QString& text)
{
    const auto it = labels_.find(id);
    // Unknown ids are ignored, and unchanged text is not set again, so the label is not repainted
    // for nothing.
    if (it != labels_.end() && it->second->text() != text)
        it->second->setText(text);
}

void InfoBarPanel::EnableTimes(bool enabled)
{
    for (const int id : {1076, 1077, 1078, 1079, 1080, 1081})
        if (labels_.at(id)->isEnabled() != enabled)
            labels_.at(id)->setEnabled(enabled);
}

bool InfoBarPanel::TimesEnabled() const
{
    // The absolute-time value label stands for the enabled state of the whole time group.
    return labels_.at(kAbsoluteTime)->isEnabled();
}

}  // namespace analyzer
