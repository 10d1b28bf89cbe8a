/*
 * Draws a custom status bar: panes laid out by ItemRect and painted with the colours, font and
 * text of each pane's XPaneInfo, or covered by its progress bar. Panes come from SetIndicators,
 * which sizes each fixed pane from its string-table text; styles, texts and saved copies are kept
 * by pane index. Left clicks are reported by pane index through paneClick_, and OpenPaneChooser
 * lays a combo box over a pane to pick an option's value. A grip handle in the bottom-right corner
 * resizes the frame and is shown only while the frame is not maximised.
 */
#include "analyzer/ui/frame/x_status_bar.h"

#include "analyzer/common/string_table.h"
#include "analyzer/options/option.h"
#include "analyzer/ui/controls/trz_combo_box.h"
#include "platform/mfc/dialogs.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>

namespace analyzer {

namespace {

// Used only in the chooser's object name.
constexpr unsigned kChooserId = 4662;
constexpr int kPaneGap = 2;
constexpr int kPaneMargin = 8;
// Width kept free at the bar's right end when laying out panes.
constexpr int kGripWidth = 16;

QColor Halved(const QColor& c)
{
    // Each channel halved: (240,240,240) becomes (120,120,120), used as greyed text.
    return QColor(c.red() >> 1, c.green() >> 1, c.blue() >> 1);
}

// A one-pixel frame: one colour on the top and left, another on the bottom
// and right.
void DrawFrame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// The size grip's handle: dragging it resizes the frame from its
// bottom-right corner, through the window system where it offers that,
// else by following the pointer.
class GripHandle : public QWidget {
public:
    explicit GripHandle(QWidget* parent) : QWidget(parent)
    {
        // It paints nothing and skips its background, so the lines the bar paints beneath stay
        // visible.
        setCursor(Qt::SizeFDiagCursor);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        QWidget* frame = window();
        // Where the window system refuses a system resize, the handle falls back to following the
        // pointer.
        if (frame->windowHandle() && frame->windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
            return;
        // Pointer position and frame size at the press; each move adds the offset to that size.
        from_ = event->globalPosition().toPoint();
        size_ = frame->size();
        dragging_ = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!dragging_)
            return;
        const QPoint moved = event->globalPosition().toPoint() - from_;
        // Pressed at (500,400) on an 800x600 frame and moved to (520,390), the frame becomes
        // 820x590.
        window()->resize(size_.width() + moved.x(), size_.height() + moved.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    bool dragging_ = false;
    QPoint from_;
    QSize size_;
};

}  // namespace

XPaneInfo::XPaneInfo()
{
    SetDefaults();
}

// Copies only the look and mode: the copy gets no control, so two infos never hold the same
// widget, which each would delete on destruction.
XPaneInfo::XPaneInfo(const XPaneInfo& other)
    : disabledTextColour(other.disabledTextColour),
      enabledTextColour(other.enabledTextColour),
      disabledBackground(other.disabledBackground),
      enabledBackground(other.enabledBackground),
      disabledText(other.disabledText),
      enabledText(other.enabledText),
      font(other.font),
      mode(other.mode)
{
}

XPaneInfo& XPaneInfo::operator=(const XPaneInfo& other)
{
    if (this == &other)
        return *this;
    // This info's own control is dropped and other's is not taken, for the same reason.
    DestroyControl();
    disabledTextColour = other.disabledTextColour;
    enabledTextColour = other.enabledTextColour;
    disabledBackground = other.disabledBackground;
    enabledBackground = other.enabledBackground;
    disabledText = other.disabledText;
    enabledText = other.enabledText;
    font = other.font;
    mode = other.mode;
    return *this;
}

XPaneInfo::~XPaneInfo()
{
    DestroyControl();
}

void XPaneInfo::DestroyControl()
{
    delete control.data();
    control = nullptr;
}

void XPaneInfo::SetDefaults()
{
    // Colours follow the application palette at the time of the call; disabled text is the window
    // colour halved.
    const QPalette palette = QApplication::palette();
    const QColor menu = palette.color(QPalette::Window);
    disabledTextColour = Halved(menu);
    enabledTextColour = palette.color(QPalette::WindowText);
    disabledBackground = menu;
    enabledBackground = menu;
    disabledText.clear();
    enabledText.clear();
    font = QApplication::font();
    mode = kTextMode;
    DestroyControl();
}

void XPaneInfo::SetMode(std::uint32_t flags, QWidget* bar)
{
    mode = flags;
    // Leaving progress mode deletes the bar; entering it again makes a new one.
    if (!(flags & kProgressMode)) {
        DestroyControl();
        return;
    }
    // An existing bar is kept as is, so a later kSmooth change does not reach it.
    if (control)
        return;
    auto* progress = new QProgressBar(bar);
    progress->setTextVisible(false);
    // Not smooth: the bar moves in blocks, as the style's chunks show.
    progress->setProperty("smooth", (flags & kSmooth) != 0);
    // Starts with no geometry; paintEvent moves it onto the pane's rectangle.
    progress->setGeometry(QRect());
    progress->show();
    control = progress;
}

QProgressBar* XPaneInfo::Progress() const
{
    return qobject_cast<QProgressBar*>(control.data());
}

XStatusBar::XStatusBar(QWidget* parent) : QStatusBar(parent), grip_(new GripHandle(this))
{
    // Qt's own grip is off; GripHandle and the painted lines take its place.
    setSizeGripEnabled(false);
}

XStatusBar::~XStatusBar() = default;

bool XStatusBar::CreateStatusBar(QWidget* parent, const std::vector<int>& indicators, std::uint32_t paneZeroStyle)
{
    auto* frame = qobject_cast<QMainWindow*>(parent);
    // SetIndicators runs only when parent is a QMainWindow.
    const bool made = frame != nullptr && SetIndicators(indicators);
    if (!made) {
        platform::mfc::AfxMessageBox("Unable to create Statusbar.");
        return false;
    }
    frame->setStatusBar(this);
    SetPaneStyle(0, paneZeroStyle);
    return true;
}

bool XStatusBar::SetIndicators(const std::vector<int>& indicators)
{
    // An empty list fails and leaves the existing panes.
    if (indicators.empty())
        return false;
    panes_.resize(indicators.size());
    const QFontMetrics metrics(font());
    for (std::size_t i = 0; i < indicators.size(); ++i) {
        Pane& pane = panes_[i];
        pane.id = indicators[i];
        pane.style = 0;
        pane.text.clear();
        // A pane with id 0 gets no width; any other is as wide as its string-table text plus
        // kPaneMargin.
        pane.width = pane.id == 0 ? 0
                                  : metrics.horizontalAdvance(QString::fromStdString(LoadResString(pane.id))) +
                                        kPaneMargin;
        pane.info.SetDefaults();
    }
    // Saved copies belong to the old panes, so they are dropped.
    saved_.clear();
    // Tall enough for one line of the bar's font plus 8 pixels.
    setMinimumHeight(metrics.height() + 8);
    update();
    return true;
}

void XStatusBar::SetPaneStyle(int index, std::uint32_t style)
{
    // at() throws on an index out of range.
    panes_.at(static_cast<std::size_t>(index)).style = style;
    update();
}

void XStatusBar::SetPaneText(int index, const QString& text)
{
    Pane& pane = panes_.at(static_cast<std::size_t>(index));
    // Unchanged text causes no repaint.
    if (pane.text == text)
        return;
    pane.text = text;
    update(ItemRect(index));
}

QString XStatusBar::PaneText(int index) const
{
    return panes_.at(static_cast<std::size_t>(index)).text;
}

QString XStatusBar::ShownText(int index) const
{
    const Pane& pane = panes_.at(static_cast<std::size_t>(index));
    const bool enabled = !(pane.style & SBPS_DISABLED);
    QString text = enabled ? pane.info.enabledText : pane.info.disabledText;
    // The info's text for the pane's state, when set, overrides the pane's own text.
    if (text.isEmpty())
        text = pane.text;
    // The message pane shows the framework's fly-by help while there is one.
    if (index == 0 && pane.info.enabledText.isEmpty() && !currentMessage().isEmpty())
        text = currentMessage();
    return text;
}

QRect XStatusBar::ItemRect(int index) const
{
    if (index < 0 || index >= PaneCount())
        return {};
    // The fixed panes stand at the right, before the size grip; the
    // stretching pane takes what is left.
    int right = width() - kGripWidth;
    std::vector<QRect> rects(panes_.size());
    // Fixed panes are placed from the right: on a 400-wide bar right starts at 384, panes of width
    // 80 then 60 take 304 to 383 and 242 to 301, and right ends at 240.
    for (std::size_t i = panes_.size(); i-- > 0;) {
        if (panes_[i].style & SBPS_STRETCH)
            continue;
        const int w = panes_[i].width;
        rects[i] = QRect(right - w, kPaneGap, w, height() - 2 * kPaneGap);
        right -= w + kPaneGap;
    }
    int left = kPaneGap;
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        if (!(panes_[i].style & SBPS_STRETCH))
            continue;
        // Stretching panes start at kPaneGap and reach right, so with right 240 the first spans 2
        // to 239; any later one gets zero width, since left becomes right.
        rects[i] = QRect(left, kPaneGap, std::max(0, right - left), height() - 2 * kPaneGap);
        left = right;
    }
    return rects[static_cast<std::size_t>(index)];
}

void XStatusBar::SavePane(int index)
{
    // Only the first save of an index is kept, so repeated saves restore the earliest state.
    if (saved_.count(index) == 0)
        saved_.emplace(index, GetPane(index));
}

void XStatusBar::RestorePane(int index)
{
    if (const auto it = saved_.find(index); it != saved_.end()) {
        GetPane(index) = it->second;
        saved_.erase(it);
    }
    // Repaints even when nothing was saved.
    repaint();
}

int XStatusBar::HitTest(QPoint point) const
{
    for (int i = 0; i < PaneCount(); ++i)
        if (ItemRect(i).contains(point))
            return i;
    // -1 for a point in no pane, such as the gaps or the grip area.
    return -1;
}

CTrzComboBox* XStatusBar::OpenPaneChooser(COption* option, QRect rect, std::function<void()> applied)
{
    std::vector<std::string> choices;
    std::string value;
    if (option) {
        value = option->GetValueText();
        option->GetChoices(choices);
    }
    // Raised two pixels above the pane's top.
    rect.setTop(rect.top() - 2);
    auto* chooser = new CTrzComboBox(choices, option, std::move(applied), this);
    chooser->setObjectName(QStringLiteral("PaneChooser%1").arg(kChooserId));
    chooser->setGeometry(rect);
    const QString valueText = QString::fromStdString(value);
    for (int i = 0; i < chooser->count(); ++i) {
        // The first choice whose text begins with the current value text is selected; if none
        // does, the default stays.
        if (chooser->itemText(i).startsWith(valueText)) {
            chooser->setCurrentIndex(i);
            break;
        }
    }
    chooser->show();
    chooser->setFocus();
    chooser->showPopup();
    return chooser;
}

void XStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    // The grip follows the bar's new size.
    PlaceGrip();
    update();
}

void XStatusBar::showEvent(QShowEvent* event)
{
    QStatusBar::showEvent(event);
    PlaceGrip();
}

void XStatusBar::PlaceGrip()
{
    // Maximising or restoring the frame changes the bar's width too.
    constexpr int kGrip = 17;
    grip_->setGeometry(width() - kGrip, height() - kGrip, kGrip, kGrip);
    // Hidden while the frame is maximised, or when the bar is itself the top-level window.
    grip_->setVisible(window() != this && !window()->isMaximized());
    grip_->raise();
}

void XStatusBar::paintEvent(QPaintEvent*)
{
    // Draws into an offscreen pixmap sized for the screen's pixel ratio, then copies it to the
    // widget in one draw.
    QPixmap canvas(size() * devicePixelRatioF());
    canvas.setDevicePixelRatio(devicePixelRatioF());
    QPainter p(&canvas);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    for (int i = 0; i < PaneCount(); ++i) {
        const Pane& pane = panes_[static_cast<std::size_t>(i)];
        QRect r = ItemRect(i);
        // Empty rectangles, as of a squeezed stretching pane, are skipped.
        if (r.isEmpty())
            continue;
        const QColor light = pal.color(QPalette::Light);
        const QColor shadow = pal.color(QPalette::Dark);
        // Raised for a pop-out pane, sunken for any other with borders.
        if (pane.style & SBPS_POPOUT)
            DrawFrame(p, r, light, shadow);
        else if (!(pane.style & SBPS_NOBORDERS))
            DrawFrame(p, r, shadow, light);
        const bool enabled = !(pane.style & SBPS_DISABLED);
        const QRect inner = r.adjusted(1, 1, -1, -1);
        p.fillRect(inner, enabled ? pane.info.enabledBackground : pane.info.disabledBackground);
        if (pane.info.mode & XPaneInfo::kProgressMode) {
            // A progress pane shows its control over the pane's rectangle and draws no text.
            if (QWidget* control = pane.info.control; control && control->geometry() != r)
                control->setGeometry(r);
            continue;
        }
        const QString text = ShownText(i);
        if (text.isEmpty())
            continue;
        p.save();
        p.setClipRect(inner);
        p.setFont(pane.info.font);
        p.setPen(enabled ? pane.info.enabledTextColour : pane.info.disabledTextColour);
        // The low 20 bits of mode are used as Qt alignment flags; zero means left and vertically
        // centred.
        const int format = static_cast<int>(pane.info.mode & 0xFFFFF);
        p.drawText(inner, format == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : format, text);
        p.restore();
    }
    const QWidget* frame = window();
    if (frame && !frame->isMaximized()) {
        const QRect w = rect();
        // Diagonals 1 to 17 pixels from the corner repeat light, gap, dark, dark, by i modulo 4.
        for (int i = 1; i <= 17; ++i) {
            if (i % 4 == 2)
                continue;
            p.setPen(i % 4 == 1 ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
            p.drawLine(QPoint(w.right() - i, w.bottom()), QPoint(w.right(), w.bottom() - i));
        }
    }
    p.end();
    QPainter(this).drawPixmap(0, 0, canvas);
}

void XStatusBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release with a handler set reports a pane; the base handler runs in every case.
    if (event->button() == Qt::LeftButton && paneClick_) {
        const QPoint point = event->position().toPoint();
        const int pane = HitTest(point);
        if (pane >= 0)
            paneClick_(pane, point);
    }
    QStatusBar::mouseReleaseEvent(event);
}

}  // namespace analyzer
