// Chooses the accessible interface of each of the program's widgets.
#include "accessibility/Accessibility.h"

#include "accessibility/DescriptionEvents.h"
#include "accessibility/TextBoxAccessible.h"
#include "runtime/Controls.h"
#include "runtime/FormWindow.h"
#include "windows/ElementButton.h"
#include "windows/Grid.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace runtime {

namespace {
    // A label of a dialog: its caption is part of the dialog's text, which
    // the dialog gives as its description. On opening a dialog, screen
    // readers read either its loose labels (Orca: those of three words or
    // more) or its description; a label that is a label for its dialog is not
    // loose, so the whole text is read instead of a few labels. The relation
    // goes one way, so that the dialog keeps its caption as its name.
    class DialogLabel final : public QAccessibleWidget {
    public:
        explicit DialogLabel(PaintedControl* label)
            : QAccessibleWidget(label, QAccessible::StaticText)
        {
        }

        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
        {
            auto found = QAccessibleWidget::relations(match);
            if (match & QAccessible::Labelled)
                if (QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(widget()->window()))
                    found.append({ dialog, QAccessible::Labelled });
            return found;
        }
    };

    const FormWindow* windowOf(const QWidget* widget) { return dynamic_cast<const FormWindow*>(widget->window()); }

    // The legend label a swatch button's words stand on (empty for any
    // other button), and the swatch a painted label shows the words of
    // (empty for any other label): by the windows' own data, so that the
    // answer does not depend on which widget exists yet.
    std::string_view legendLabelName(const FormButton* button)
    {
        const FormWindow* window = windowOf(button);
        return window ? windows::swatchLabel(window->description(), button->description().name) : std::string_view();
    }

    std::string_view swatchName(const PaintedControl* label)
    {
        const FormWindow* window = windowOf(label);
        if (!window)
            return {};
        for (const windows::LegendSwatch& s : windows::legendSwatches)
            if (windows::swatchLabel(window->description(), s.name) == label->description().name)
                return s.name;
        return {};
    }

    // The live label of a swatch, looked up when a screen reader asks.
    PaintedControl* legendLabelOf(const FormButton* swatch)
    {
        const std::string_view label = legendLabelName(swatch);
        const FormWindow* window = windowOf(swatch);
        if (label.empty() || !window)
            return nullptr;
        const auto painted = window->surface()->findChildren<PaintedControl*>();
        const auto found = std::find_if(
            painted.begin(), painted.end(), [&](const PaintedControl* p) { return p->description().name == label; });
        return found == painted.end() ? nullptr : *found;
    }

    // A legend swatch: a button whose words, the class its colour stands
    // for, the label beside it shows. It has no name or description of its
    // own but is labelled by that label, so a screen reader names it by the
    // label's words when it takes the focus (Orca: "Metals push button"),
    // and one that reads the window line by line (Orca's flat review) hears
    // the words once, from the label, instead of from both.
    class LegendSwatch final : public QAccessibleWidget {
    public:
        explicit LegendSwatch(FormButton* swatch)
            : QAccessibleWidget(swatch, QAccessible::Button)
        {
        }

        QString text(QAccessible::Text t) const override
        {
            if (t == QAccessible::Name || t == QAccessible::Description)
                return {};
            return QAccessibleWidget::text(t);
        }

        QAccessible::State state() const override
        {
            QAccessible::State state = QAccessibleWidget::state();
            state.pressed = button()->isDown();
            state.defaultButton = button()->isDefault();
            return state;
        }

        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
        {
            auto found = QAccessibleWidget::relations(match);
            if (match & QAccessible::Label)
                if (PaintedControl* label = legendLabelOf(button()))
                    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label))
                        found.append({ iface, QAccessible::Label });
            return found;
        }

        // A button is pressed, as the toolkit's own buttons are.
        QStringList actionNames() const override
        {
            return QStringList(pressAction()) + QAccessibleWidget::actionNames();
        }

        void doAction(const QString& action) override
        {
            if (action == pressAction()) {
                if (button()->isEnabled())
                    button()->animateClick();
                return;
            }
            QAccessibleWidget::doAction(action);
        }

    private:
        [[nodiscard]] FormButton* button() const { return static_cast<FormButton*>(widget()); }
    };

    // The legend label beside a swatch: static text that is the swatch's
    // label.
    class LegendLabel final : public QAccessibleWidget {
    public:
        LegendLabel(PaintedControl* label, std::string_view swatch)
            : QAccessibleWidget(label, QAccessible::StaticText)
            , m_swatch(swatch)
        {
        }

        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
        {
            auto found = QAccessibleWidget::relations(match);
            if (match & QAccessible::Labelled)
                if (const FormWindow* window = windowOf(widget()))
                    if (QWidget* swatch = window->widgetNamed(m_swatch))
                        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(swatch))
                            found.append({ iface, QAccessible::Labelled });
            return found;
        }

    private:
        std::string_view m_swatch;
    };

    // Screen readers meet the windows as frames and dialogs, painted labels
    // as static text and the image as a graphic.
    QAccessibleInterface* accessibleInterfaceFor(const QString& className, QObject* object)
    {
        // The text boxes answer screen readers through the program's own
        // text interface, not the toolkit's.
        if (auto* box = dynamic_cast<TextBox*>(object))
            return new TextBoxAccessible(box);
        if (auto* button = dynamic_cast<FormButton*>(object); button && !legendLabelName(button).empty())
            return new LegendSwatch(button);
        if (className != QLatin1String("QWidget"))
            return nullptr;
        if (auto* window = dynamic_cast<FormWindow*>(object))
            return new QAccessibleWidget(
                window, window->description().dialog ? QAccessible::Dialog : QAccessible::Window);
        auto* painted = dynamic_cast<PaintedControl*>(object);
        if (!painted)
            return nullptr;
        if (painted->description().kind == windows::Kind::Image)
            return new QAccessibleWidget(painted, QAccessible::Graphic);
        const auto* window = dynamic_cast<const FormWindow*>(painted->window());
        if (window && window->description().dialog)
            return new DialogLabel(painted);
        if (const std::string_view swatch = swatchName(painted); !swatch.empty())
            return new LegendLabel(painted, swatch);
        return new QAccessibleWidget(painted, QAccessible::StaticText);
    }

}

void installAccessibleInterfaces()
{
    static const bool installed = (QAccessible::installFactory(&accessibleInterfaceFor), true);
    (void)installed;
    installDescriptionEvents();
}

} // namespace runtime
