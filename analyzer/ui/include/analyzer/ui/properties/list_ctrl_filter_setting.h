#pragma once
// CListCtrlFilterSetting: the "Plugins" page: the four decoder slots, the
// report level and the inline filter, with the "..." button that opens the
// chosen inline filter's own settings.
#include "analyzer/ui/properties/list_ctrl_setting.h"

class QPushButton;

namespace analyzer {

class CListCtrlFilterSetting : public CListCtrlSetting {
public:
    static constexpr int kInlineFilterRow = 5;

    CListCtrlFilterSetting(COptions& options, PropertyListHost& host, QWidget* parent = nullptr);

    void ShowContextMenu(const QPoint&) override {}
    bool IsReadOnly() const override { return false; }
    void FillList() override;

    QPushButton* PropertiesButton() const { return button_; }

protected:
    void OnEndEdit(const EndEdit& edit) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Beside the value cell of the "Inline filter" row.
    void PlaceButton();

    QPushButton* button_;
};

}  // namespace analyzer
