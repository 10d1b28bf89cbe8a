#pragma once
// TfrmDebug, the technician's debug window: the link's method trace (Memo5)
// and exchange trace (Memo1). Method lines reach the trace only while this
// window is visible. Lines come from any thread and are added on the
// user-interface thread; each list keeps its newest lines only, so that a
// link polling for days does not fill the memory, and takes its lines once a
// frame while shown (see ListaDeLinhas).
#include "line_list.h"

#include <QWidget>

namespace dvq::link {
class LinkTrace;
}

namespace dvq::ui {

class TfrmDebug : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLinhasMaximas = 5000;

    explicit TfrmDebug(QWidget* parent = nullptr);
    ~TfrmDebug() override;

    // From now on this window receives the trace (replacing any earlier one).
    void Attach(dvq::link::LinkTrace& trace);

    ListaDeLinhas* Memo5;  // method trace
    ListaDeLinhas* Memo1;  // exchange trace

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void AddLine(ListaDeLinhas* memo, const std::string& line);
    static void SegueOFim(QPlainTextEdit& memo);

    dvq::link::LinkTrace* trace_ = nullptr;
};

}  // namespace dvq::ui
