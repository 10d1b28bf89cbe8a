// The main frame's Export command: the active capture document as a
// coloured RTF file or as a text file, chosen by the file name's extension.
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/resources/version_info.h"

#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/frame/child_frame.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/wait_cursor.h"

#include <QCoreApplication>
#include <QFontInfo>

#include <utility>

namespace analyzer {
namespace {

constexpr int kStrExportFilter = 122;

// The RTF font table's family of a font.
RtfFont::Family FamilyOf(const QFont& font)
{
    switch (font.styleHint()) {
    case QFont::Serif: return RtfFont::Family::Roman;
    case QFont::SansSerif: return RtfFont::Family::Swiss;
    case QFont::TypeWriter:
    case QFont::Monospace: return RtfFont::Family::Modern;
    case QFont::Cursive: return RtfFont::Family::Script;
    case QFont::Decorative:
    case QFont::Fantasy: return RtfFont::Family::Decorative;
    default: break;
    }
    // A face asked for by name alone: fixed pitch is what the views use.
    return QFontInfo(font).fixedPitch() ? RtfFont::Family::Modern : RtfFont::Family::Other;
}

}  // namespace

void CMainFrame::RegisterExportCommand()
{
    OnCommand(ID_EXPORT, [this] { OnExport(); });
    OnUpdateCommand(ID_EXPORT, [this](platform::mfc::CCmdUI& ui) { ui.Enable(GetActiveCaptureDoc() != nullptr); });
}

void CMainFrame::OnExport()
{
    CTrzDoc* document = GetActiveCaptureDoc();
    if (!document)
        return;
    std::string proposed = document->GetPathName();
    if (proposed.ends_with(".hex"))
        proposed.replace(proposed.size() - 4, 4, ".rtf");
    const std::string path = AskExportFileName(proposed);
    if (!path.empty())
        ExportActiveDocument(path);
}

std::string CMainFrame::AskExportFileName(const std::string& proposed)
{
    platform::mfc::FileDialogRequest request;
    request.initialName = proposed;
    request.defaultExtension = "rtf";
    request.filter = LoadResString(kStrExportFilter);
    return platform::mfc::CurrentDialogs().SaveFile(request).value_or(std::string());
}

bool CMainFrame::ExportActiveDocument(std::string path)
{
    CTrzDoc* document = GetActiveCaptureDoc();
    if (!document || path.empty())
        return false;
    // The wait cursor for as long as the export runs.
    const platform::mfc::CWaitCursor wait;
    // The width the document's rows are broken at, its view's when the
    // width is the automatic one.
    const ExportSettings settings{views_.DataFormat(), views_.HexadecimalAddresses() ? 0 : 1,
                                  document->GetData().GetRowRules().width};
    if (path.ends_with(".txt")) {
        const ProgramVersionText program = ProgramVersionTextOf(ProgramFile());
        const TextExportHeader header{program.description, program.version,
                                      views_.Options().GetValueText(OPTION_DATA_FORMAT)};
        return document->ExportText(path, settings, header);
    }
    if (!path.ends_with(".rtf"))
        path += ".rtf";
    const QFont& font = views_.Font().Font();
    // The size in points as the active view's screen gives it; the font's
    // own when no view is active.
    int points = font.pointSize();
    if (CChildFrame* child = ActiveChildFrame(); child && child->GetActiveView())
        points = child->GetActiveView()->FontHeightToPoints(views_.Font().Height());
    const AppColours& colours = views_.Colours();
    return document->ExportRtf(path, settings, RtfFont{FamilyOf(font), font.family().toStdString(), points},
                               {colours.textSent, colours.textRecived, colours.textInfo});
}

}  // namespace analyzer
