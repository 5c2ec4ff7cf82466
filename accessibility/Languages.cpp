// The language of each object and of each text box's text.
#include "accessibility/Languages.h"

#include "runtime/FormWindow.h"

#include <QChar>
#include <QObject>

namespace runtime {

namespace {
    QString tagOf(windows::Language language)
    {
        switch (language) {
        case windows::Language::English:
            return QStringLiteral("en");
        case windows::Language::Thai:
            return QStringLiteral("th");
        }
        return {};
    }
}

QString localeOf(const QObject* object)
{
    // A control's widget, a menu and a menu's action all have their window
    // among their owners: a drop-down menu is owned by the menu bar, the
    // bar and the buttons by the window.
    for (; object; object = object->parent())
        if (const auto* window = dynamic_cast<const FormWindow*>(object))
            return tagOf(window->description().language);
    return {};
}

QString languageOfText(QStringView text)
{
    bool thai = false;
    bool latin = false;
    for (const uint c : text.toUcs4()) {
        const QChar::Script script = QChar::script(c);
        thai = thai || script == QChar::Script_Thai;
        latin = latin || script == QChar::Script_Latin;
    }
    if (thai == latin)
        return {};
    return thai ? QStringLiteral("th") : QStringLiteral("en");
}

} // namespace runtime
