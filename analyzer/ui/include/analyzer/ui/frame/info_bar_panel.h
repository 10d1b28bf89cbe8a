#pragma once
// The panel of the information bar: the byte under the caret of the
// focused capture view, and its absolute, relative and delta times, each
// known by its control id.
#include <QWidget>

#include <map>

class QLabel;

namespace analyzer {

class InfoBarPanel : public QWidget {
public:
    static constexpr int kByte = 1083;
    static constexpr int kAbsoluteTime = 1076;
    static constexpr int kRelativeTime = 1077;
    static constexpr int kDeltaTime = 1078;

    explicit InfoBarPanel(QWidget* parent = nullptr);

    // The text of a value control; empty for another id.
    QString Text(int id) const;
    void SetText(int id, const QString& text);
    // The three times and their labels are offered only where there are
    // times to show.
    void EnableTimes(bool enabled);
    bool TimesEnabled() const;

private:
    std::map<int, QLabel*> labels_;
};

}  // namespace analyzer
