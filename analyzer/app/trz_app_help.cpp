// The application's Help commands: the About box and the user guide, which
// lies in the "help" folder beside the program and opens in the desktop's
// browser.
#include "analyzer/app/trz_app.h"

#include "analyzer/ui/dialogs/about_dlg.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/properties/list_ctrl_info_setting.h"
#include "analyzer/sysinfo/processor_info.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/shell_open.h"

#include <filesystem>

namespace analyzer {

void CTrzApp::OnAppAbout()
{
    CAboutDlg about(GetMainWindow());
    about.exec();
}

// Only the guide beside the program is opened, never a file of the current
// folder.
void CTrzApp::OnHelpIndex()
{
    const std::string file = services_.HelpFile();
    if (file.empty() || !std::filesystem::is_regular_file(file)) {
        platform::mfc::AfxMessageBox("Cannot open the help file " + file, platform::mfc::MB_ICONWARNING);
        return;
    }
    // The guide is there; what is missing is the program that shows it,
    // which the launcher may only find out after this command returned.
    const auto cannotShow = [file](const std::string& why) {
        platform::mfc::AfxMessageBox("Cannot show the help file " + file + ": " + why + ".",
                                     platform::mfc::MB_ICONWARNING);
    };
    if (platform::mfc::ShellOpen(QUrl::fromLocalFile(QString::fromStdString(file)), cannotShow))
        return;
    cannotShow(platform::mfc::ShellOpenerInstalled()
                   ? "the web browser did not take it"
                   : "no web browser launcher is installed (xdg-open, from the package xdg-utils)");
}

bool CTrzApp::ReadNetworkAdapters()
{
    auto adapters = services_.ReadNetworkAdapters();
    networkAdapters = adapters ? std::move(*adapters) : std::vector<AdapterInfoText>();
    return adapters.has_value();
}

void CTrzApp::ShowSystemInfo(CListCtrlInfoSetting& page, const CProcessorInfo& processor) const
{
    ProcessorRows rows{processor.GetName(), {}, {}, {}};
    const std::pair<std::optional<unsigned>*, std::uint32_t> caches[] = {
        {&rows.l1Cache, kCacheL1}, {&rows.l2Cache, kCacheL2}, {&rows.l3Cache, kCacheL3}};
    for (const auto& [size, kind] : caches)
        if (const std::int32_t kilobytes = processor.GetCacheSize(kind); kilobytes >= 0)
            *size = static_cast<unsigned>(kilobytes);
    page.SetProcessor(std::move(rows));
    std::vector<AdapterRows> adapters;
    adapters.reserve(networkAdapters.size());
    for (const AdapterInfoText& adapter : networkAdapters)
        adapters.push_back({adapter.description, adapter.ipAddress, adapter.subnetMask, adapter.macAddress});
    page.SetAdapters(std::move(adapters));
    page.SetClockRate(processorClockRate);
}

}  // namespace analyzer
