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
#include "platform/paths/program_dir.h"

#include <filesystem>

namespace analyzer {

void CTrzApp::OnAppAbout()
{
    CAboutDlg about(GetMainWindow());
    about.exec();
}

std::string CTrzApp::HelpFile()
{
    const auto dir = platform::paths::ProgramDir();
    return dir.ok() ? dir.value() + "/help/index.html" : std::string();
}

// Only the guide beside the program is opened, never a file of the current
// folder.
void CTrzApp::OnHelpIndex()
{
    const std::string file = HelpFile();
    if (file.empty() || !std::filesystem::is_regular_file(file)) {
        platform::mfc::AfxMessageBox("Cannot open the help file " + file, platform::mfc::MB_ICONWARNING);
        return;
    }
    if (platform::mfc::ShellOpen(QUrl::fromLocalFile(QString::fromStdString(file))))
        return;
    // The guide is there; what is missing is the program that shows it.
    platform::mfc::AfxMessageBox(platform::mfc::ShellOpenerInstalled()
                                     ? "The web browser did not take the help file " + file + "."
                                     : "Cannot show the help file " + file +
                                           ": no web browser launcher is installed (xdg-open, from the package "
                                           "xdg-utils).",
                                 platform::mfc::MB_ICONWARNING);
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
