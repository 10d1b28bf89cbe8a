#pragma once
// CListCtrlCommSetting: the "Options" page, the port options of the
// current connection type. Read-only and grey while a connection is up;
// its context menu sets the flow-control presets while none is.
#include "analyzer/ui/properties/list_ctrl_setting.h"

namespace analyzer {

// The communication options listed for the options' current "Type",
// "Protocol" and "Server/Client", in the order of their ids.
std::vector<int> ListedCommOptions(const COptions& options, bool trqmonOpen);

class CListCtrlCommSetting : public CListCtrlSetting {
public:
    // The context menu's commands: the flow-control presets.
    static constexpr unsigned ID_PRESET_RTS_CTS = 160;
    static constexpr unsigned ID_PRESET_DTR_DSR = 161;
    static constexpr unsigned ID_PRESET_XON_XOFF = 162;
    static constexpr unsigned ID_PRESET_NONE = 163;

    CListCtrlCommSetting(COptions& options, PropertyListHost& host, QWidget* parent = nullptr);

    void ShowContextMenu(const QPoint& at) override;
    bool IsReadOnly() const override;
    void FillList() override;

    // Sets the eight flow-control options of a preset and shows them.
    void ApplyPreset(unsigned command);
    // Grey while a connection is up; called when one opens or closes.
    void RefreshColors();

protected:
    void OnEndEdit(const EndEdit& edit) override;
};

}  // namespace analyzer
