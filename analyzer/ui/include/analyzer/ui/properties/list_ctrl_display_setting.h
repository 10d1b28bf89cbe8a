#pragma once
// CListCtrlDisplaySetting: the "Display" page. Its rows are made once;
// afterwards only their states and values change. An edit of a layout
// option breaks every document's rows again, and an edit of a format
// option repaints every view.
#include "analyzer/ui/properties/list_ctrl_setting.h"

namespace analyzer {

class CListCtrlDisplaySetting : public CListCtrlSetting {
public:
    CListCtrlDisplaySetting(COptions& options, PropertyListHost& host, QWidget* parent = nullptr);

    void ShowContextMenu(const QPoint&) override {}
    bool IsReadOnly() const override { return false; }
    void FillList() override;

protected:
    void OnEndEdit(const EndEdit& edit) override;
};

}  // namespace analyzer
