/*
 * Turns a plain QLabel into a clickable link. The label gets the link colour and a hand cursor,
 * and an event hook on it underlines it while hovered and runs the click callback. A second hook,
 * installed once per parent and tracked by a widget property, paints every marked child label in
 * link colour again after the parent's palette or style changes. Each hook is deleted when the
 * widget it watches is destroyed.
 */
#include "analyzer/ui/controls/hyperlink.h"

#include "analyzer/ui/painting/subclass_wnd.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVariant>

namespace analyzer {

namespace {

// Widget property names: the first marks a label as a link, the second marks a parent that already
// has its hook.
const char* const kFromStatic = "_Hyperlink_From_Static_";
const char* const kParentHooked = "_Hyperlink_Original_Proc_";
const QColor kLinkColour(0, 0, 192);

// Only WindowText changes, so the rest of the label's palette stays as inherited.
void PaintAsLink(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLinkColour);
    label->setPalette(palette);
}

// On the parent: whenever its palette or style is set again, its link
// labels get their colour back.
class HyperlinkParentHook : public CSubclassWnd {
public:
    bool WindowProc(QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The change is passed on first, so the link colour is set over whatever the new palette
        // or style brought in. Only direct children are searched, so marked labels nested in
        // another child widget are not recoloured.
        const bool result = CSubclassWnd::WindowProc(event);
        if (type == QEvent::PaletteChange || type == QEvent::StyleChange) {
            for (QLabel* label : HookedWindow()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (label->property(kFromStatic).toInt() == 1)
                    PaintAsLink(label);
        }
        return result;
    }
};

// On the label: the underline while the pointer is over it, the click.
class HyperlinkStaticHook : public CSubclassWnd {
public:
    // Both fonts are taken from the label when it is hooked, so a font set on the label later is
    // lost on the next Enter or Leave.
    HyperlinkStaticHook(QLabel* label, std::function<void()> clicked)
        : clicked_(std::move(clicked)), original_(label->font()), underlined_(label->font())
    {
        underlined_.setUnderline(true);
    }

    bool WindowProc(QEvent* event) override
    {
        auto* label = static_cast<QLabel*>(HookedWindow());
        switch (event->type()) {
        case QEvent::Enter:
            label->setFont(underlined_);
            break;
        case QEvent::Leave:
            label->setFont(original_);
            break;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The click fires on release, and only if the pointer is still inside the label. A
            // press that is dragged off the label does nothing.
            if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint()) && clicked_)
                clicked_();
            break;
        }
        default:
            break;
        }
        // Every event still goes on to the normal handling after the hook has acted.
        return CSubclassWnd::WindowProc(event);
    }

private:
    std::function<void()> clicked_;
    QFont original_;
    QFont underlined_;
};

template <typename Hook>
void HookFor(QWidget* window, Hook* hook)
{
    hook->Hook(window);
    // The hook goes with its window.
    QObject::connect(window, &QObject::destroyed, [hook] { delete hook; });
}

}  // namespace

// A label with no parent widget gets no parent hook. The checked property keeps two links in one
// dialog from hooking it twice. Always returns true.
bool ConvertStaticToHyperlink(QLabel* label, std::function<void()> clicked)
{
    QWidget* parent = label->parentWidget();
    if (parent && parent->property(kParentHooked).toInt() != 1) {
        parent->setProperty(kParentHooked, 1);
        HookFor(parent, new HyperlinkParentHook);
    }
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    PaintAsLink(label);
    HookFor(label, new HyperlinkStaticHook(label, std::move(clicked)));
    label->setProperty(kFromStatic, 1);
    return true;
}

bool ConvertDlgItemToHyperlink(QWidget* dialog, const char* name, std::function<void()> clicked)
{
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    // Returns false when the dialog has no QLabel child with that object name.
    return label && ConvertStaticToHyperlink(label, std::move(clicked));
}

}  // namespace analyzer
