#pragma once
// CTreeBar: the workspace bar under the documents. Its tabs sit at its
// bottom edge; the Status/Errors list is the page it holds so far.
#include "analyzer/ui/docking/toolbar_control_bar.h"

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class QTabWidget;

namespace analyzer {

class CTreeBar : public docking::CToolbarControlBar {
public:
    CTreeBar();

    // A line at the end of the Status/Errors list.
    void AddStatusMessage(const std::string& text);
    // The lines of the Status/Errors list, oldest first.
    std::vector<std::string> StatusLines() const;
    // Marks the Status/Errors tab until the user shows it.
    void HighlightStatusTab();
    bool StatusTabHighlighted() const { return highlighted_; }

    // The tabs, as the frame's Alt+1 to Alt+8 show them; a tab the bar does
    // not hold leaves the bar as it is.
    void ShowMessagesTab();
    void ActivateTreePane();
    void ActivateDataPane();
    void ShowStatusTab();
    void ShowOptionsTab();
    void ShowControlTab();
    void ShowDisplayTab();
    void ShowFilterTab();
    void ShowInfoTab();
    // The byte count of the message selected in the send tree; -1 for none.
    std::int32_t GetSelectedMessageLength() const;

protected:
    void RecalcBarLayout(int width, int height, int, int) override;

private:
    bool ShowPage(const QString& name);

    QTabWidget* tabs_;
    QListWidget* status_;
    bool highlighted_ = false;
};

}  // namespace analyzer
