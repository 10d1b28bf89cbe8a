#pragma once
// A document template makes documents of one kind and knows their strings:
// the resource string of the template holds, separated by '\n', the window
// title, the document name, the File > New name, the filter description, the
// filter extension, the file type id and the file type name.
#include "platform/mfc/document.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::mfc {

class CDocTemplate {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    // Makes the frame and views that show a new document; false when that
    // failed. May be empty while no window shows documents.
    using FrameFactory = std::function<bool(CDocument&)>;
    // Told when a document is about to be closed and destroyed.
    using CloseListener = std::function<void(CDocument&)>;
    using RecentFileListener = std::function<void(const std::string&)>;

    CDocTemplate(std::string docStrings, DocumentFactory makeDocument);
    ~CDocTemplate();

    bool GetDocString(std::string& out, DocStringIndex index) const;
    void SetFrameFactory(FrameFactory factory) { makeFrame_ = std::move(factory); }
    void SetCloseListener(CloseListener listener) { onClose_ = std::move(listener); }
    void SetRecentFileListener(RecentFileListener listener) { onRecent_ = std::move(listener); }

    // File > New: a new document titled "<docName><n>", with its frame.
    CDocument* OpenNewDocument();
    // Closes and destroys the document (after the close listener).
    void CloseDocument(CDocument* document);
    std::vector<CDocument*> GetDocuments() const;

private:
    friend class CDocument;
    void AddToRecentFileList(const std::string& path);

    std::vector<std::string> strings_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    CloseListener onClose_;
    RecentFileListener onRecent_;
    std::vector<std::unique_ptr<CDocument>> documents_;
    unsigned untitledCount_ = 0;
};

}  // namespace platform::mfc
