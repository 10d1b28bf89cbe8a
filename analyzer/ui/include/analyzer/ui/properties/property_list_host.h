#pragma once
// What the property lists ask of the window that holds them: the state of
// the connection and of the replacement driver, and the updates that follow
// an edit. The main frame answers.
namespace analyzer {

class PropertyListHost {
public:
    virtual ~PropertyListHost() = default;
    virtual bool IsConnected() const = 0;
    // The replacement driver's device is open: its monitors can stamp times.
    virtual bool IsTrqmonOpen() const = 0;
    // Every view of every document gets the hint, and so does the
    // send-data view beside the send tree.
    virtual void UpdateAllDocuments(int hint) = 0;
    // Every document's rows are broken again.
    virtual void RebuildAllRows() = 0;
    virtual void EnableSerialStatusBar() = 0;
    // The chosen inline filter's own settings dialog.
    virtual void ShowInlineFilterProperties() = 0;
};

}  // namespace analyzer
