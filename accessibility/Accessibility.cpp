// Chooses the accessible interface of each of the program's widgets.
#include "accessibility/Accessibility.h"

#include "accessibility/DescriptionEvents.h"
#include "accessibility/TextBoxAccessible.h"
#include "runtime/Controls.h"
#include "runtime/FormWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>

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

    // Screen readers meet the windows as frames and dialogs, painted labels
    // as static text and the image as a graphic.
    QAccessibleInterface* accessibleInterfaceFor(const QString& className, QObject* object)
    {
        // The text boxes answer screen readers through the program's own
        // text interface, not the toolkit's.
        if (auto* box = dynamic_cast<TextBox*>(object))
            return new TextBoxAccessible(box);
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
