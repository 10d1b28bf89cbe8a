#pragma once
// XStatusBar: the main frame's status bar. It paints every pane itself from
// one descriptor per pane (XPaneInfo: mode, texts, colours, font), can turn
// a pane into a progress bar and back, and opens a drop-down chooser over a
// pane to change one option in place.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStatusBar>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QProgressBar;

namespace analyzer {

class COption;
class CTrzComboBox;

// Pane styles of the class library's status bar.
inline constexpr std::uint32_t SBPS_NOBORDERS = 0x0100;
inline constexpr std::uint32_t SBPS_POPOUT = 0x0200;
inline constexpr std::uint32_t SBPS_DISABLED = 0x04000000;
inline constexpr std::uint32_t SBPS_STRETCH = 0x08000000;

class XPaneInfo {
public:
    // Bit 20: text mode, whose low 20 bits are the text format (0: left and
    // top). Bit 23: a progress bar, smooth with bit 30.
    static constexpr std::uint32_t kTextMode = 1u << 20;
    static constexpr std::uint32_t kProgressMode = 1u << 23;
    static constexpr std::uint32_t kSmooth = 1u << 30;

    XPaneInfo();
    // A copy owns no control; an assignment first lets go of the target's.
    XPaneInfo(const XPaneInfo& other);
    XPaneInfo& operator=(const XPaneInfo& other);
    ~XPaneInfo();

    void SetDefaults();
    // Without the progress flag the control goes; with it a progress bar is
    // made as a child of bar, placed at the next paint.
    void SetMode(std::uint32_t flags, QWidget* bar);
    std::uint32_t Mode() const { return mode; }
    QProgressBar* Progress() const;

    QColor disabledTextColour, enabledTextColour, disabledBackground, enabledBackground;
    QString disabledText, enabledText;
    QFont font;

private:
    friend class XStatusBar;
    void DestroyControl();
    std::uint32_t mode = kTextMode;
    QPointer<QWidget> control;
};

class XStatusBar : public QStatusBar {
public:
    // pane, and the click in the bar's client coordinates.
    using PaneClick = std::function<void(int pane, QPoint point)>;

    explicit XStatusBar(QWidget* parent = nullptr);
    ~XStatusBar() override;

    // Makes the bar the parent's status bar with one pane per indicator (a
    // string id that sizes the pane; 0 for the message pane) and the style
    // of pane 0. False, after "Unable to create Statusbar.", when it cannot.
    bool CreateStatusBar(QWidget* parent, const std::vector<int>& indicators, std::uint32_t paneZeroStyle);
    bool SetIndicators(const std::vector<int>& indicators);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    XPaneInfo& GetPane(int index) { return panes_.at(static_cast<std::size_t>(index)).info; }
    void SetPaneStyle(int index, std::uint32_t style);
    std::uint32_t PaneStyle(int index) const { return panes_.at(static_cast<std::size_t>(index)).style; }
    // The class library's pane text, shown when the descriptor has none.
    void SetPaneText(int index, const QString& text);
    QString PaneText(int index) const;
    // The text that pane shows now.
    QString ShownText(int index) const;
    QRect ItemRect(int index) const;

    // Keeps a copy of the pane's descriptor; the first copy wins.
    void SavePane(int index);
    // Brings the kept copy back, if any, and repaints.
    void RestorePane(int index);
    bool HasSavedPane(int index) const { return saved_.count(index) != 0; }

    int HitTest(QPoint point) const;
    void SetPaneClickHandler(PaneClick handler) { paneClick_ = std::move(handler); }

    // A drop-down list of the option's choices over rect, the value's entry
    // selected; it applies the entry and closes when it loses the focus.
    // applied runs after the option took the entry.
    CTrzComboBox* OpenPaneChooser(COption* option, QRect rect, std::function<void()> applied);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Pane {
        int id = 0;
        int width = 0;
        std::uint32_t style = 0;
        QString text;
        XPaneInfo info;
    };
    void Layout();
    // The handle over the painted size grip, shown while the frame is not
    // maximised.
    void PlaceGrip();

    std::vector<Pane> panes_;
    QWidget* grip_ = nullptr;
    std::map<int, XPaneInfo> saved_;
    PaneClick paneClick_;
};

}  // namespace analyzer
