#pragma once
// CTreeBar: the workspace bar under the documents. Its tabs sit at its
// bottom edge; the Status/Errors list is the page it holds so far.
#include "analyzer/ui/docking/toolbar_control_bar.h"

#include <string>
#include <vector>

class QTabWidget;

namespace analyzer {

class CListBoxEx;

class CTreeBar : public docking::CToolbarControlBar {
public:
    CTreeBar();

    // A line at the end of the Status/Errors list.
    void AddStatusMessage(const std::string& text);
    // The lines of the Status/Errors list, oldest first.
    std::vector<std::string> StatusLines() const;

protected:
    void RecalcBarLayout(int width, int height, int, int) override;

private:
    QTabWidget* tabs_;
    CListBoxEx* status_;
};

}  // namespace analyzer
