/*
 * Implements the document side of the framework. Views register with one document and are notified
 * through UpdateAllViews, and the document runs Save, Save As and the close question through the
 * current Dialogs. The template splits its resource string into fields, owns every document it
 * makes and destroys each one in CloseDocument after telling its close listener.
 */
#include "platform/mfc/doc_template.h"
#include "platform/mfc/dialogs.h"

#include <algorithm>

namespace platform::mfc {
namespace {

std::string FileName(const std::string& path)
{
    // For "/data/a.hex" this gives "a.hex"; a path without '/' is returned whole.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name proposed by Save As for a document without a file: its title,
// with what a file name cannot hold (the dots would also hide the
// extension) turned into '_', and the template's extension.
std::string ProposedName(const std::string& title, const CDocTemplate* docTemplate)
{
    // For title "v1.2" and extension ".hex" the name becomes "v1_2.hex".
    std::string name = title;
    std::replace(name.begin(), name.end(), '.', '_');
    std::replace(name.begin(), name.end(), '/', '_');
    std::string ext;
    if (docTemplate && docTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.empty())
        name += ext;
    return name;
}

}  // namespace

CView::~CView()
{
    if (document_)
        document_->RemoveView(this);
}

CDocument::CDocument()
{
    OnCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    // An empty path makes DoSave ask for a file even when the document already has one.
    OnCommand(ID_FILE_SAVE_AS, [this] { DoSave("", true); });
    OnCommand(ID_FILE_CLOSE, [this] {
        // The document is gone once the template has closed it.
        if (SaveModified() && template_)
            template_->CloseDocument(this);
    });
}

CDocument::~CDocument()
{
    // Clearing each view's back pointer keeps the view destructors from calling RemoveView on this
    // destroyed document.
    for (CView* view : views_)
        view->document_ = nullptr;
}

void CDocument::SetPathName(const std::string& path)
{
    pathName_ = path;
    SetTitle(FileName(path));
    if (template_)
        template_->AddToRecentFileList(path);
}

void CDocument::SetTitle(const std::string& title)
{
    title_ = title;
    UpdateFrameCounts();
}

void CDocument::AddView(CView* view)
{
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    // A view belongs to at most one document, so it leaves its old one first.
    if (view->document_)
        view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void CDocument::RemoveView(CView* view)
{
    const auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->document_ = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, int hint)
{
    // A view may drop itself while updating; walk a copy.
    const std::vector<CView*> views = views_;
    for (CView* view : views)
        if (view != sender)
            view->OnUpdate(sender, hint);
}

void CDocument::UpdateFrameCounts()
{
    UpdateAllViews(nullptr, -1);
}

bool CDocument::OnNewDocument()
{
    pathName_.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string&)
{
    return false;
}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    std::string name = pathName_.empty() ? title_ : FileName(pathName_);
    switch (AfxMessageBox("Save changes to " + name + "?", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return false;
    // IDYES lets the close go on only when the save succeeds, so cancelling its Save As dialog
    // also stops the close. IDNO and any other answer drop the changes.
    case IDYES:
        return DoFileSave();
    default:
        return true;
    }
}

bool CDocument::DoSave(const std::string& path, bool replace)
{
    std::string name = path;
    if (name.empty()) {
        name = pathName_;
        // Save Copy As on a document without a path offers no name, while Save As proposes one
        // built from the title.
        if (name.empty() && replace)
            name = ProposedName(title_, template_);
        FileDialogRequest request;
        request.title = replace ? "Save As" : "Save Copy As";
        request.initialName = name;
        if (template_) {
            std::string description, ext;
            template_->GetDocString(description, CDocTemplate::filterName);
            template_->GetDocString(ext, CDocTemplate::filterExt);
            // With description "Hex file (*.hex)" and extension ".hex", the filter becomes "Hex
            // file (*.hex)|*.hex||" and the default extension "hex". An extension without a
            // leading dot sets no default extension.
            if (!ext.empty() && ext.front() == '.')
                request.defaultExtension = ext.substr(1);
            if (!description.empty())
                request.filter = description + "|*" + ext + "||";
        }
        const auto chosen = CurrentDialogs().SaveFile(request);
        if (!chosen)
            return false;
        name = *chosen;
    }
    // A failed write leaves the path, title and recent-file list as they were; a copy never
    // changes them.
    if (!OnSaveDocument(name))
        return false;
    if (replace)
        SetPathName(name);
    return true;
}

bool CDocument::DoFileSave()
{
    return DoSave(pathName_, true);
}

CDocTemplate::CDocTemplate(std::string docStrings, DocumentFactory makeDocument)
    : makeDocument_(std::move(makeDocument))
{
    std::string::size_type start = 0;
    for (;;) {
        const auto end = docStrings.find('\n', start);
        // Every '\n' starts a new field, so "A\nB\n" yields "A", "B" and an empty third field, and
        // an empty string yields one empty field.
        strings_.push_back(docStrings.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

CDocTemplate::~CDocTemplate() = default;

bool CDocTemplate::GetDocString(std::string& out, DocStringIndex index) const
{
    out.clear();
    if (static_cast<std::size_t>(index) >= strings_.size())
        return false;
    out = strings_[index];
    return true;
}

CDocument* CDocTemplate::OpenNewDocument()
{
    std::unique_ptr<CDocument> document = makeDocument_();
    if (!document)
        return nullptr;
    CDocument* raw = document.get();
    // The template is set and the document stored before SetTitle and OnNewDocument run, so both
    // see the template and a failure can go through CloseDocument.
    raw->template_ = this;
    documents_.push_back(std::move(document));
    std::string base;
    GetDocString(base, docName);
    if (base.empty())
        base = "Untitled";
    raw->SetTitle(base + std::to_string(++untitledCount_));
    if (!raw->OnNewDocument() || (makeFrame_ && !makeFrame_(*raw))) {
        CloseDocument(raw);
        return nullptr;
    }
    return raw;
}

void CDocTemplate::CloseDocument(CDocument* document)
{
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [document](const auto& d) { return d.get() == document; });
    if (it == documents_.end())
        return;
    if (onClose_)
        onClose_(*document);
    // Moving the document out keeps it alive past the erase. It is destroyed when owned goes out
    // of scope, after it has left the list.
    std::unique_ptr<CDocument> owned = std::move(*it);
    documents_.erase(it);
}

std::vector<CDocument*> CDocTemplate::GetDocuments() const
{
    std::vector<CDocument*> list;
    for (const auto& d : documents_)
        list.push_back(d.get());
    return list;
}

void CDocTemplate::AddToRecentFileList(const std::string& path)
{
    if (onRecent_ && !path.empty())
        onRecent_(path);
}

}  // namespace platform::mfc
