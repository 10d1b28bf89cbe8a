/*
 * Decides which communication options the list shows, and edits them. ListedCommOptions walks ids
 * 0 to kLastCommOption and keeps the visible communication-group options that match the chosen
 * connection type and, for type 1, the TCP/UDP side. FillList rebuilds every row from that result.
 * While the host is connected the list is read-only and recoloured. A context menu writes a
 * flow-control preset across the kPresets options, and an edit to the type, protocol or side
 * requests a deferred refill because each of those changes the listed set.
 */
#include "analyzer/ui/properties/list_ctrl_comm_setting.h"

#include "analyzer/common/string_table.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/properties/property_list_host.h"

#include <QApplication>
#include <QMenu>

#include <array>

namespace analyzer {

namespace {

constexpr int kLastCommOption = 45;

// The options a preset sets, and their values for RTS/CTS, DTR/DSR,
// XON/XOFF and none.
struct PresetRow {
    int option;
    // One value per preset, indexed by the command's offset from ID_PRESET_RTS_CTS.
    std::array<int, 4> values;
};
constexpr PresetRow kPresets[] = {
    {OPTION_DTR_CONTROL, {1, 2, 0, 0}},
    {OPTION_RTS_CONTROL, {2, 1, 0, 0}},
    {OPTION_CTS_OUTPUT_CONTROL, {1, 0, 0, 0}},
    {OPTION_DSR_OUTPUT_CONTROL, {0, 1, 0, 0}},
    {OPTION_DSR_SENSITIVITY, {0, 0, 0, 0}},
    {OPTION_XON_XOFF_OUTPUT_CONTROL, {0, 0, 1, 0}},
    {OPTION_XON_XOFF_INPUT_CONTROL, {0, 0, 1, 0}},
    {OPTION_CONT_SEND_AFTER_XOFF, {0, 0, 0, 0}},
};

// A connection-types mask of 0 lists the option for every type; otherwise the chosen type's bit
// must be set. Types 2 and 3 test the same bit, but type 2 also drops OPTION_TIMESTAMPS. An
// unknown type lists only options with a mask of 0.
bool ListedForType(const COptions& options, int id, int type, bool trqmonOpen)
{
    const std::int64_t types = options.GetConnectionTypes(id);
    // The replacement driver alone stamps times.
    if (id == OPTION_TIMESTAMPS && !trqmonOpen)
        return false;
    switch (type) {
    case 0: return types == 0 || (types & CONN_SERIAL);
    case 1: return types == 0 || (types & CONN_ETHERNET);
    case 2: return types == 0 || ((types & CONN_INTERNAL_MONITOR) && id != OPTION_TIMESTAMPS);
    case 3: return types == 0 || (types & CONN_INTERNAL_MONITOR);
    case 4: return types == 0 || (types & CONN_EXTERNAL_MONITOR);
    default: return types == 0;
    }
}

// What the TCP/UDP side leaves out: a UDP link has no server or client; a
// server has no remote address; a client has no inactivity time-out.
bool ListedForLink(const COptions& options, int id)
{
    const int protocol = options.GetValue(OPTION_PROTOCOL);
    const int side = options.GetValue(OPTION_SERVER_CLIENT);
    if (protocol == 1)
        return id != OPTION_SERVER_CLIENT;
    if (protocol == 0 && side == 0)
        return id != OPTION_IP_ADDRESS && id != OPTION_REMOTE_PORT_NUMBER;
    if (protocol == 0 && side == 1)
        return id != OPTION_CLIENT_INACTIVITY_TIMEOUT;
    // Any other protocol or side value keeps every option.
    return true;
}

}  // namespace

std::vector<int> ListedCommOptions(const COptions& options, bool trqmonOpen)
{
    const int type = options.GetValue(OPTION_TYPE);
    std::vector<int> listed;
    // The bound is inclusive, so ids 0 through 45 are all tested, and rows follow id order.
    for (int id = 0; id <= kLastCommOption; ++id) {
        if (options.GetGroup(id) != GROUP_COMMUNICATION || !options.IsVisible(id))
            continue;
        if (!ListedForType(options, id, type, trqmonOpen))
            continue;
        // The link filter applies only to type 1; other types keep every option of their type.
        if (type == 1 && !ListedForLink(options, id))
            continue;
        listed.push_back(id);
    }
    return listed;
}

CListCtrlCommSetting::CListCtrlCommSetting(COptions& options, PropertyListHost& host, QWidget* parent)
    : CListCtrlSetting(options, host, parent)
{
    FillList();
    RefreshColors();
}

// Every row locks while the host is connected; the base class's editing and painting both consult
// this.
bool CListCtrlCommSetting::IsReadOnly() const
{
    return Host().IsConnected();
}

void CListCtrlCommSetting::FillList()
{
    RemoveAllRows();
    int row = 0;
    for (int id : ListedCommOptions(Options(), Host().IsTrqmonOpen()))
        InsertRow(row++, id, Options().GetCaption(id), ValueTextOf(id));
}

void CListCtrlCommSetting::ShowContextMenu(const QPoint& at)
{
    // No presets while connected, nor for a point outside the viewport.
    if (Host().IsConnected() || !viewport()->rect().contains(at))
        return;
    QMenu menu(this);
    const struct {
        unsigned command;
        QString text;
    } entries[] = {
        {ID_PRESET_RTS_CTS, QStringLiteral("&RTS/CTS")},
        {ID_PRESET_DTR_DSR, QStringLiteral("&DTR/DSR")},
        {ID_PRESET_XON_XOFF, QStringLiteral("&XOn/XOff")},
        {ID_PRESET_NONE, QString::fromStdString(LoadResString(ids::kNone))},
    };
    for (const auto& entry : entries) {
        const unsigned command = entry.command;
        menu.addAction(entry.text, this, [this, command] { ApplyPreset(command); });
    }
    menu.exec(viewport()->mapToGlobal(at));
}

void CListCtrlCommSetting::ApplyPreset(unsigned command)
{
    // Commands outside the preset range are ignored, which keeps the column index within the four
    // values.
    if (command < ID_PRESET_RTS_CTS || command > ID_PRESET_NONE)
        return;
    // Example: if ID_PRESET_XON_XOFF is two past ID_PRESET_RTS_CTS, it picks column 2, which sets
    // both XON/XOFF controls to 1 and the six other options to 0.
    const std::size_t column = command - ID_PRESET_RTS_CTS;
    for (const PresetRow& preset : kPresets)
        Options().SetValue(preset.option, preset.values[column]);
    // Only value texts change; the set of listed rows stays the same, so no refill is needed.
    RefreshValues();
}

void CListCtrlCommSetting::RefreshColors()
{
    const QPalette system = QApplication::palette();
    const bool connected = Host().IsConnected();
    QPalette colours = palette();
    // While connected, the background takes the system button colour and the text the disabled
    // colour, matching the delegate's grey rows; otherwise the list uses a base background with
    // black text.
    colours.setColor(QPalette::Base, system.color(connected ? QPalette::Button : QPalette::Base));
    colours.setColor(QPalette::Text, connected ? system.color(QPalette::Disabled, QPalette::Text) : QColor(Qt::black));
    setPalette(colours);
    viewport()->update();
}

void CListCtrlCommSetting::OnEndEdit(const EndEdit& edit)
{
    ApplyEdit(edit);
    // A cancelled edit carries no text, so nothing further happens.
    if (!edit.text)
        return;
    const int id = OptionIdOfRow(edit.row);
    // The listed rows depend on these three.
    if (id == OPTION_TYPE || id == OPTION_PROTOCOL || id == OPTION_SERVER_CLIENT)
        RequestRefill();
    if (id == OPTION_TYPE)
        Host().EnableSerialStatusBar();
}

}  // namespace analyzer
