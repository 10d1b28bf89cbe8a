#pragma once
// CTreeBar: the workspace bar under the documents. Its tabs sit at its
// bottom edge: the messages (the send tree and the send-data view beside
// it) and the Status/Errors list.
#include "analyzer/ui/docking/toolbar_control_bar.h"

#include <cstdint>
#include <string>
#include <vector>

class QSplitter;
class QTabWidget;

namespace analyzer {

class CListBoxEx;
class CTreeViewEx;

class CTreeBar : public docking::CToolbarControlBar {
public:
    CTreeBar();

    // A line at the end of the Status/Errors list.
    void AddStatusMessage(const std::string& text);
    // The lines of the Status/Errors list, oldest first.
    std::vector<std::string> StatusLines() const;

    // The messages tab, first: the send tree and the send-data view, made
    // by the frame; the bar owns them from now on.
    void SetMessagePanes(CTreeViewEx* tree, QWidget* dataView);
    CTreeViewEx* SendTree() const { return tree_; }
    // An empty send tree named after path.
    void NewSendTree(const std::string& path);
    // -1 when no message is selected (nothing, a group or the root); else
    // the selected message's byte count, 0 for an empty one.
    int GetSelectedMessageLength() const;
    // The selected message's bytes; none when no message is selected.
    std::vector<std::uint8_t> SelectedMessageBytes() const;

protected:
    void RecalcBarLayout(int width, int height, int, int) override;

private:
    QTabWidget* tabs_;
    CListBoxEx* status_;
    QSplitter* messages_ = nullptr;
    CTreeViewEx* tree_ = nullptr;
};

}  // namespace analyzer
