/*
 * A modeless properties dialog lets the user edit an inline filter's station number and its choice
 * of what to show, and displays four traffic counters with Reset and Close buttons. Each widget's
 * id is written as its object name, and RefreshCounters finds the counter labels by that id
 * through control<T>(). Text edits, clicks, focus loss, Close, the window's close button and
 * destruction all lead into StoreValues, which copies the valid values and the window placement
 * back into app_. The app fills the extra_ grid in ExtendDialog. Closing only hides the dialog, so
 * the same instance is shown again later.
 */
#include "inline_frame/inline_dialog.h"

#include "inline_frame/inline_app.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace inline_frame {

namespace {

// Sets the object name to the decimal id so the widget can be looked up by number later, and
// returns the widget so it can be created and named in one expression.
template <class T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

}  // namespace

InlineFilterDialog::InlineFilterDialog(InlineFilterApp& app) : app_(app)
{
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel("Station ID:"), 0, 0);
    station_ = AddNumberEdit(IDC_STATION_ID, app_.stationId, kStationMin, kStationMax);
    top->addWidget(station_, 0, 1);
    layout->addLayout(top);

    auto* showBox = new QGroupBox("Show in document");
    auto* showLayout = new QVBoxLayout(showBox);
    show_ = new QButtonGroup(this);
    const struct {
        const char* caption;
        int id;
    } choices[] = {{"Raw data", IDC_SHOW_RAW}, {"Decoded data", IDC_SHOW_DECODED}, {"Nothing", IDC_SHOW_NOTHING}};
    for (const auto& choice : choices) {
        auto* radio = Named(new QRadioButton(choice.caption), choice.id);
        // The group id is the offset from IDC_SHOW_RAW, so Raw gets 0. StoreValues writes this
        // offset into showData, and the check below looks showData up by it.
        show_->addButton(radio, choice.id - IDC_SHOW_RAW);
        showLayout->addWidget(radio);
        StoreOnClick(radio);
    }
    // If showData matches no button, none is checked, checkedId() stays -1 and StoreValues keeps
    // the old value.
    if (auto* chosen = show_->button(static_cast<int>(app_.showData)))
        chosen->setChecked(true);
    layout->addWidget(showBox);

    // Left empty here for app_.ExtendDialog to fill.
    extra_ = new QGridLayout;
    layout->addLayout(extra_);

    auto* counters = new QGroupBox("Statistics");
    auto* grid = new QGridLayout(counters);
    AddCounter(*grid, 0, "Bytes recieved:", IDC_BYTES_RECEIVED);
    AddCounter(*grid, 1, "Bytes sent:", IDC_BYTES_SENT);
    AddCounter(*grid, 2, "Requests:", IDC_REQUESTS);
    AddCounter(*grid, 3, "Invalid requests:", IDC_INVALID_REQUESTS);
    layout->addWidget(counters);

    auto* buttons = new QHBoxLayout;
    auto* reset = Named(new QPushButton("&Reset"), IDC_RESET);
    auto* close = Named(new QPushButton("&Close"), IDC_CLOSE);
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(reset, &QPushButton::clicked, this, [this] {
        app_.ResetCounters();
        RefreshCounters();
    });
    // The values are stored before hiding because StoreValues records the placement only while the
    // dialog is visible.
    connect(close, &QPushButton::clicked, this, [this] {
        StoreValues();
        hide();
    });

    // The app's additions come after the standard widgets and before RefreshCounters and
    // adjustSize, so its widgets are filled and included in the size.
    app_.ExtendDialog(*this);
    RefreshCounters();
    adjustSize();
    // Only the top-left corner is restored; the size comes from adjustSize.
    if (app_.placementValid)
        move(app_.placement.left, app_.placement.top);
}

// The dialog is usually hidden by now, so this store leaves the placement as it was.
InlineFilterDialog::~InlineFilterDialog() { StoreValues(); }

// The caption goes in column 0 and the value in column 1, right-aligned. The value label is named
// with id so RefreshCounters can find it.
QLabel* InlineFilterDialog::AddCounter(QGridLayout& grid, int row, const char* caption, int id)
{
    grid.addWidget(new QLabel(caption), row, 0);
    auto* value = Named(new QLabel, id);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid.addWidget(value, row, 1);
    return value;
}

QLineEdit* InlineFilterDialog::AddNumberEdit(int id, uint32_t value, uint32_t min, uint32_t max)
{
    auto* edit = Named(new QLineEdit(QString::number(value)), id);
    // The validator range decides hasAcceptableInput, which EditNumber checks. With a range of 1
    // to 255, "0" and "256" are refused.
    edit->setValidator(new QIntValidator(static_cast<int>(min), static_cast<int>(max), edit));
    // Watching the edit lets eventFilter store the value when focus leaves it.
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            StoreValues();
    });
    return edit;
}

void InlineFilterDialog::StoreOnClick(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, [this] { StoreValues(); });
}

// Returns nullopt for a null edit, for text the validator does not accept, or for text toUInt
// cannot parse.
std::optional<uint32_t> InlineFilterDialog::EditNumber(const QLineEdit* edit)
{
    if (edit == nullptr || !edit->hasAcceptableInput())
        return std::nullopt;
    bool ok = false;
    const uint32_t value = edit->text().toUInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

void InlineFilterDialog::StoreValues()
{
    // A call made while a store is already running, for example from a signal raised inside it,
    // returns at once.
    if (storing_)
        return;
    storing_ = true;
    // A value outside its range stays unstored until it is mended.
    if (const auto station = EditNumber(station_))
        app_.stationId = *station;
    if (show_->checkedId() >= 0)
        app_.showData = static_cast<uint32_t>(show_->checkedId());
    // The app stores its own additions after the standard values are set.
    app_.StoreDialogValues(*this);
    if (isVisible()) {
        // The frame's rectangle, which move() places again; a zoomed window
        // keeps the rectangle it had before.
        const QRect normal = isMaximized() && normalGeometry().isValid() ? normalGeometry() : frameGeometry();
        Placement& p = app_.placement;
        p.showCommand = isMaximized() ? kShowMaximized : kShowNormal;
        p.left = normal.left();
        p.top = normal.top();
        // QRect's right() and bottom() are inclusive, so 1 is added. A frame at left 10 with width
        // 300 has right() 309 and is stored as 310.
        p.right = normal.right() + 1;
        p.bottom = normal.bottom() + 1;
        app_.placementValid = true;
    }
    storing_ = false;
}

void InlineFilterDialog::RefreshCounters()
{
    const struct {
        int id;
        uint32_t value;
    } shown[] = {{IDC_BYTES_RECEIVED, app_.counters.received},
                 {IDC_BYTES_SENT, app_.counters.sent},
                 {IDC_REQUESTS, app_.counters.requests},
                 {IDC_INVALID_REQUESTS, app_.counters.invalid}};
    for (const auto& counter : shown)
        if (auto* label = control<QLabel>(counter.id))
            label->setText(QString::number(counter.value));
    app_.RefreshDialog(*this);
}

// The values are stored while the dialog is still visible so the placement is recorded. Ignoring
// the event keeps the dialog alive, hidden, for the next Properties call.
void InlineFilterDialog::closeEvent(QCloseEvent* event)
{
    StoreValues();
    hide();
    event->ignore();
}

bool InlineFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Losing focus stores the current text; the event then goes on unchanged.
    if (event->type() == QEvent::FocusOut)
        StoreValues();
    return QDialog::eventFilter(watched, event);
}

}  // namespace inline_frame
