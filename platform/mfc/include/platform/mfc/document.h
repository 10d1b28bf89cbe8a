#pragma once
// Documents and their views. A document holds data and announces changes to
// its views with a hint; views redraw what the hint concerns. The document
// also carries the framework's save protocol: the modified flag, the
// question on closing, Save and Save As.
#include "platform/mfc/command.h"

#include <string>
#include <vector>

namespace platform::mfc {

class CDocTemplate;
class CDocument;

class CView : public CCmdTarget {
public:
    ~CView() override;
    CDocument* GetDocument() const { return document_; }
    // Called by the document; sender is the view that caused the change, or
    // none.
    virtual void OnUpdate(CView* sender, int hint) = 0;

private:
    friend class CDocument;
    CDocument* document_ = nullptr;
};

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const std::string& GetPathName() const { return pathName_; }
    // Also makes the file name the title and adds the path to the
    // template's recent-file list.
    virtual void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title);

    virtual bool IsModified() const { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return views_; }
    void UpdateAllViews(CView* sender, int hint);
    // Lets the frames of the document's views show a new title.
    void UpdateFrameCounts();

    CDocTemplate* GetDocTemplate() const { return template_; }

    // A fresh, empty, unmodified document.
    virtual bool OnNewDocument();
    // Writes the file; the base writes nothing and fails.
    virtual bool OnSaveDocument(const std::string& path);
    // Asked before the document closes: true to go on closing. When it is
    // modified the user may save it (Yes), drop the changes (No) or keep the
    // document open (Cancel).
    virtual bool SaveModified();
    // Save (replace true) or save a copy (replace false) under path; an
    // empty path asks for one. OnSaveDocument must leave no partial file
    // behind when it fails, so a failure never touches the chosen file.
    virtual bool DoSave(const std::string& path, bool replace = true);
    // File > Save: the current path, or Save As when there is none.
    bool DoFileSave();

private:
    friend class CDocTemplate;
    CDocTemplate* template_ = nullptr;
    std::string pathName_;
    std::string title_;
    bool modified_ = false;
    std::vector<CView*> views_;
};

}  // namespace platform::mfc
