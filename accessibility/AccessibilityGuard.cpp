// Checks each call on the accessibility bus against AT-SPI's signatures and
// properties before the toolkit's bridge answers it. What this file says the
// bridge does (reads arguments without looking at their types, pads
// InsertText, walks GetRangeExtents, never answers GetBoundedRanges) is how
// Qt 6.4.2's bridge behaves, not what Qt promises.
#include "accessibility/AccessibilityGuard.h"

#include "accessibility/Languages.h"
#include "accessibility/TextBoxAccessible.h"
#include "runtime/Diagnostics.h"
#include "runtime/Strings.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

namespace {
    // Where the toolkit's AT-SPI bridge stands, as read from Qt 6.4.2 (Debian
    // 12); Qt documents none of it, so a later Qt may move any of it. The
    // bridge joins the accessibility bus under the connection name busName
    // and answers for every object below accessiblePath (that prefix is
    // AT-SPI's own). The bridge itself is exported at bridgePath, and the
    // object that answers below accessiblePath is its one direct child that
    // is a QDBusVirtualObject. When the bridge's object is not where it is
    // looked for, the guard says so in one line (missingBridge) and the
    // screen-reader suites fail; AccessibilityGuardTest shows the line.
    constexpr auto busName = "a11y";
    constexpr auto accessiblePath = "/org/a11y/atspi/accessible";
    constexpr auto bridgePath = "/org/a11y/atspi/registry/deviceeventcontroller";

    // Said once a run when the bridge's object is not found: screen readers
    // then get no answer from the program, and without the line nobody
    // would know why.
    void missingBridge(std::string_view what)
    {
        sayOnStandardError("screen readers get no answers: " + std::string(what)
            + " (the toolkit's AT-SPI bridge is not laid out as in Qt 6.4)");
    }

    constexpr std::string_view properties = "org.freedesktop.DBus.Properties";
    constexpr std::string_view introspectable = "org.freedesktop.DBus.Introspectable";

    struct Method {
        std::string_view interface;
        std::string_view member;
        // The D-Bus signature of the arguments the call carries.
        std::string_view signature;
    };

    // The methods of the AT-SPI interfaces, with the arguments each takes.
    // A call to anything else is answered with UnknownMethod.
    constexpr Method methods[] = {
        { "org.a11y.atspi.Accessible", "GetChildAtIndex", "i" },
        { "org.a11y.atspi.Accessible", "GetChildren", "" },
        { "org.a11y.atspi.Accessible", "GetIndexInParent", "" },
        { "org.a11y.atspi.Accessible", "GetRelationSet", "" },
        { "org.a11y.atspi.Accessible", "GetRole", "" },
        { "org.a11y.atspi.Accessible", "GetRoleName", "" },
        { "org.a11y.atspi.Accessible", "GetLocalizedRoleName", "" },
        { "org.a11y.atspi.Accessible", "GetState", "" },
        { "org.a11y.atspi.Accessible", "GetAttributes", "" },
        { "org.a11y.atspi.Accessible", "GetApplication", "" },
        { "org.a11y.atspi.Accessible", "GetInterfaces", "" },

        { "org.a11y.atspi.Action", "GetDescription", "i" },
        { "org.a11y.atspi.Action", "GetName", "i" },
        { "org.a11y.atspi.Action", "GetLocalizedName", "i" },
        { "org.a11y.atspi.Action", "GetKeyBinding", "i" },
        { "org.a11y.atspi.Action", "GetActions", "" },
        { "org.a11y.atspi.Action", "DoAction", "i" },

        { "org.a11y.atspi.Application", "GetLocale", "u" },
        { "org.a11y.atspi.Application", "RegisterEventListener", "s" },
        { "org.a11y.atspi.Application", "DeregisterEventListener", "s" },
        { "org.a11y.atspi.Application", "GetApplicationBusAddress", "" },

        { "org.a11y.atspi.Component", "Contains", "iiu" },
        { "org.a11y.atspi.Component", "GetAccessibleAtPoint", "iiu" },
        { "org.a11y.atspi.Component", "GetExtents", "u" },
        { "org.a11y.atspi.Component", "GetPosition", "u" },
        { "org.a11y.atspi.Component", "GetSize", "" },
        { "org.a11y.atspi.Component", "GetLayer", "" },
        { "org.a11y.atspi.Component", "GetMDIZOrder", "" },
        { "org.a11y.atspi.Component", "GrabFocus", "" },
        { "org.a11y.atspi.Component", "GetAlpha", "" },
        { "org.a11y.atspi.Component", "SetExtents", "iiiiu" },
        { "org.a11y.atspi.Component", "SetPosition", "iiu" },
        { "org.a11y.atspi.Component", "SetSize", "ii" },
        { "org.a11y.atspi.Component", "ScrollTo", "u" },
        { "org.a11y.atspi.Component", "ScrollToPoint", "uii" },

        { "org.a11y.atspi.EditableText", "SetTextContents", "s" },
        { "org.a11y.atspi.EditableText", "InsertText", "isi" },
        { "org.a11y.atspi.EditableText", "CopyText", "ii" },
        { "org.a11y.atspi.EditableText", "CutText", "ii" },
        { "org.a11y.atspi.EditableText", "DeleteText", "ii" },
        { "org.a11y.atspi.EditableText", "PasteText", "i" },

        { "org.a11y.atspi.Text", "GetStringAtOffset", "iu" },
        { "org.a11y.atspi.Text", "GetText", "ii" },
        { "org.a11y.atspi.Text", "SetCaretOffset", "i" },
        { "org.a11y.atspi.Text", "GetTextBeforeOffset", "iu" },
        { "org.a11y.atspi.Text", "GetTextAtOffset", "iu" },
        { "org.a11y.atspi.Text", "GetTextAfterOffset", "iu" },
        { "org.a11y.atspi.Text", "GetCharacterAtOffset", "i" },
        { "org.a11y.atspi.Text", "GetAttributeValue", "is" },
        { "org.a11y.atspi.Text", "GetAttributes", "i" },
        { "org.a11y.atspi.Text", "GetDefaultAttributes", "" },
        { "org.a11y.atspi.Text", "GetCharacterExtents", "iu" },
        { "org.a11y.atspi.Text", "GetOffsetAtPoint", "iiu" },
        { "org.a11y.atspi.Text", "GetNSelections", "" },
        { "org.a11y.atspi.Text", "GetSelection", "i" },
        { "org.a11y.atspi.Text", "AddSelection", "ii" },
        { "org.a11y.atspi.Text", "RemoveSelection", "i" },
        { "org.a11y.atspi.Text", "SetSelection", "iii" },
        { "org.a11y.atspi.Text", "GetRangeExtents", "iiu" },
        { "org.a11y.atspi.Text", "GetBoundedRanges", "iiiiuuu" },
        { "org.a11y.atspi.Text", "GetAttributeRun", "ib" },
        { "org.a11y.atspi.Text", "GetDefaultAttributeSet", "" },
        { "org.a11y.atspi.Text", "ScrollSubstringTo", "iiu" },
        { "org.a11y.atspi.Text", "ScrollSubstringToPoint", "iiuii" },

        { "org.a11y.atspi.Selection", "GetSelectedChild", "i" },
        { "org.a11y.atspi.Selection", "SelectChild", "i" },
        { "org.a11y.atspi.Selection", "DeselectSelectedChild", "i" },
        { "org.a11y.atspi.Selection", "IsChildSelected", "i" },
        { "org.a11y.atspi.Selection", "SelectAll", "" },
        { "org.a11y.atspi.Selection", "ClearSelection", "" },
        { "org.a11y.atspi.Selection", "DeselectChild", "i" },

        { "org.a11y.atspi.Table", "GetAccessibleAt", "ii" },
        { "org.a11y.atspi.Table", "GetIndexAt", "ii" },
        { "org.a11y.atspi.Table", "GetRowAtIndex", "i" },
        { "org.a11y.atspi.Table", "GetColumnAtIndex", "i" },
        { "org.a11y.atspi.Table", "GetRowDescription", "i" },
        { "org.a11y.atspi.Table", "GetColumnDescription", "i" },
        { "org.a11y.atspi.Table", "GetRowExtentAt", "ii" },
        { "org.a11y.atspi.Table", "GetColumnExtentAt", "ii" },
        { "org.a11y.atspi.Table", "GetRowHeader", "i" },
        { "org.a11y.atspi.Table", "GetColumnHeader", "i" },
        { "org.a11y.atspi.Table", "GetSelectedRows", "" },
        { "org.a11y.atspi.Table", "GetSelectedColumns", "" },
        { "org.a11y.atspi.Table", "IsRowSelected", "i" },
        { "org.a11y.atspi.Table", "IsColumnSelected", "i" },
        { "org.a11y.atspi.Table", "IsSelected", "ii" },
        { "org.a11y.atspi.Table", "AddRowSelection", "i" },
        { "org.a11y.atspi.Table", "AddColumnSelection", "i" },
        { "org.a11y.atspi.Table", "RemoveRowSelection", "i" },
        { "org.a11y.atspi.Table", "RemoveColumnSelection", "i" },
        { "org.a11y.atspi.Table", "GetRowColumnExtentsAtIndex", "i" },

        { "org.a11y.atspi.TableCell", "GetRowHeaderCells", "" },
        { "org.a11y.atspi.TableCell", "GetColumnHeaderCells", "" },
        { "org.a11y.atspi.TableCell", "GetRowColumnSpan", "" },

        { "org.a11y.atspi.Image", "GetImageExtents", "u" },
        { "org.a11y.atspi.Image", "GetImagePosition", "u" },
        { "org.a11y.atspi.Image", "GetImageSize", "" },

        { introspectable, "Introspect", "" },
    };

    struct Property {
        std::string_view interface;
        std::string_view name;
        // The D-Bus signature of the property's value.
        std::string_view type;
        bool writable = false;
    };

    // The properties of the AT-SPI interfaces, as org.freedesktop.DBus.Properties
    // reaches them. The bridge turns a property's name into a call of its own,
    // so a name outside this list could reach a method that reads arguments
    // Get and Set do not carry.
    constexpr Property propertyTable[] = {
        { "org.a11y.atspi.Accessible", "Name", "s" },
        { "org.a11y.atspi.Accessible", "Description", "s" },
        { "org.a11y.atspi.Accessible", "Parent", "(so)" },
        { "org.a11y.atspi.Accessible", "ChildCount", "i" },
        { "org.a11y.atspi.Accessible", "Locale", "s" },
        { "org.a11y.atspi.Accessible", "AccessibleId", "s" },
        { "org.a11y.atspi.Accessible", "HelpText", "s" },

        { "org.a11y.atspi.Action", "NActions", "i" },

        { "org.a11y.atspi.Application", "ToolkitName", "s" },
        { "org.a11y.atspi.Application", "Version", "s" },
        { "org.a11y.atspi.Application", "AtspiVersion", "s" },
        { "org.a11y.atspi.Application", "Id", "i", true },

        { "org.a11y.atspi.Text", "CharacterCount", "i" },
        { "org.a11y.atspi.Text", "CaretOffset", "i" },

        { "org.a11y.atspi.Value", "MinimumValue", "d" },
        { "org.a11y.atspi.Value", "MaximumValue", "d" },
        { "org.a11y.atspi.Value", "MinimumIncrement", "d" },
        { "org.a11y.atspi.Value", "CurrentValue", "d", true },
        { "org.a11y.atspi.Value", "Text", "s" },

        { "org.a11y.atspi.Selection", "NSelectedChildren", "i" },

        { "org.a11y.atspi.Table", "NRows", "i" },
        { "org.a11y.atspi.Table", "NColumns", "i" },
        { "org.a11y.atspi.Table", "Caption", "(so)" },
        { "org.a11y.atspi.Table", "Summary", "(so)" },
        { "org.a11y.atspi.Table", "NSelectedRows", "i" },
        { "org.a11y.atspi.Table", "NSelectedColumns", "i" },

        { "org.a11y.atspi.TableCell", "ColumnSpan", "i" },
        { "org.a11y.atspi.TableCell", "Position", "(ii)" },
        { "org.a11y.atspi.TableCell", "RowSpan", "i" },
        { "org.a11y.atspi.TableCell", "Table", "(so)" },

        { "org.a11y.atspi.Image", "ImageDescription", "s" },
        { "org.a11y.atspi.Image", "ImageLocale", "s" },
    };

    template <std::size_t N>
    const Method* findMethod(const Method (&table)[N], std::string_view interface, std::string_view member)
    {
        const auto* found = std::find_if(std::begin(table), std::end(table),
            [&](const Method& m) { return m.interface == interface && m.member == member; });
        return found == std::end(table) ? nullptr : found;
    }

    const Property* findProperty(std::string_view interface, std::string_view name)
    {
        const auto* found = std::find_if(std::begin(propertyTable), std::end(propertyTable),
            [&](const Property& p) { return p.interface == interface && p.name == name; });
        return found == std::end(propertyTable) ? nullptr : found;
    }

    // Interfaces that reach the bridge only for objects that offer them. The
    // bridge answers editable text for any object, falling back to rewriting
    // its value (with offsets up to 2^31 - 1), and reads a table through a
    // null pointer when the object is only a cell; it refuses text itself,
    // but the guard answers one text call of its own.
    struct Offer {
        std::string_view interface;
        bool (*offers)(QAccessibleInterface*);
    };

    constexpr Offer offers[] = {
        { "org.a11y.atspi.EditableText",
            [](QAccessibleInterface* o) { return o->editableTextInterface() != nullptr; } },
        { "org.a11y.atspi.Table", [](QAccessibleInterface* o) { return o->tableInterface() != nullptr; } },
        { "org.a11y.atspi.Text", [](QAccessibleInterface* o) { return o->textInterface() != nullptr; } },
        // Qt 6.4's bridge answers images for no object: it lists no Image
        // interface and answers their properties with UnknownInterface, but
        // their methods with UnknownObject, as if the object were gone.
        { "org.a11y.atspi.Image", [](QAccessibleInterface*) { return false; } },
    };

    std::string_view view(const QByteArray& text)
    {
        return { text.constData(), static_cast<std::size_t>(text.size()) };
    }

    // The object a path names, as the bridge names them: the root is the
    // application, every other object its unique id below accessiblePath.
    QAccessibleInterface* accessibleAt(const QString& path)
    {
        const QString prefix = QString::fromLatin1(accessiblePath) + QLatin1Char('/');
        if (!path.startsWith(prefix))
            return nullptr;
        const QStringView id = QStringView(path).mid(prefix.size());
        if (id == QLatin1String("root"))
            return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
        bool number = false;
        const QAccessible::Id unique = id.toUInt(&number);
        return number ? QAccessible::accessibleInterface(unique) : nullptr;
    }

    bool offered(std::string_view interface, const QString& path)
    {
        const auto* offer = std::find_if(
            std::begin(offers), std::end(offers), [&](const Offer& o) { return o.interface == interface; });
        if (offer == std::end(offers))
            return true;
        QAccessibleInterface* object = accessibleAt(path);
        // An object the guard cannot find is left to the bridge, which
        // answers with an error.
        return !object || !object->isValid() || offer->offers(object);
    }

    // The names of an object's actions as the bridge numbers them (Qt 6.4,
    // QAccessibleBridgeUtils::effectiveActionNames): its action interface's,
    // then increase and decrease for an object with a value.
    QStringList actionNames(QAccessibleInterface* object)
    {
        QStringList names;
        if (QAccessibleActionInterface* actions = object->actionInterface())
            names = actions->actionNames();
        if (object->valueInterface())
            for (const QString& name :
                { QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction() })
                if (!names.contains(name))
                    names.append(name);
        return names;
    }

    // Whether the call names one of an object's actions by its index.
    bool actionCall(const QDBusMessage& call)
    {
        return call.interface() == QLatin1String("org.a11y.atspi.Action") && call.signature() == QLatin1String("i");
    }

    // The D-Bus signature of a value that arrived inside a variant.
    QByteArray signatureOf(const QVariant& value)
    {
        if (value.metaType() == QMetaType::fromType<QDBusArgument>())
            return qvariant_cast<QDBusArgument>(value).currentSignature().toUtf8();
        return QByteArray(QDBusMetaType::typeToSignature(value.metaType()));
    }

    QDBusMessage refuse(const QDBusMessage& call, QDBusError::ErrorType error, const QString& why)
    {
        return call.createErrorReply(error, why);
    }

    // Properties go to the bridge as a call of their own, named after the
    // property, so the property must be one of AT-SPI's.
    std::optional<QDBusMessage> propertyRefusal(const QDBusMessage& call, std::string_view member)
    {
        const QList<QVariant> arguments = call.arguments();
        const QString owner = arguments.at(0).toString();
        const QString name = arguments.at(1).toString();
        const Property* property = findProperty(view(owner.toUtf8()), view(name.toUtf8()));
        if (!property)
            return refuse(call, QDBusError::UnknownProperty, QStringLiteral("No property %1.%2").arg(owner, name));
        if (member == "Set") {
            if (!property->writable)
                return refuse(call, QDBusError::PropertyReadOnly,
                    QStringLiteral("The property %1.%2 is read-only").arg(owner, name));
            const QByteArray type = signatureOf(qvariant_cast<QDBusVariant>(arguments.at(2)).variant());
            if (view(type) != property->type)
                return refuse(call, QDBusError::InvalidArgs,
                    QStringLiteral("The property %1.%2 holds %3, not %4")
                        .arg(owner, name, qs(property->type), QString::fromUtf8(type)));
        }
        if (!offered(property->interface, call.path()))
            return refuse(call, QDBusError::UnknownInterface, QStringLiteral("The object offers no %1").arg(owner));
        return std::nullopt;
    }

    // The error reply for a call that must not reach the bridge, or nothing
    // when the call carries what AT-SPI defines for it.
    std::optional<QDBusMessage> refusal(const QDBusMessage& call)
    {
        const QByteArray interfaceText = call.interface().toUtf8();
        const QByteArray memberText = call.member().toUtf8();
        const QByteArray signatureText = call.signature().toUtf8();
        const std::string_view interface = view(interfaceText);
        const std::string_view member = view(memberText);
        const std::string_view signature = view(signatureText);

        if (interface == properties) {
            constexpr Method propertyMethods[] = {
                { properties, "Get", "ss" },
                { properties, "Set", "ssv" },
                { properties, "GetAll", "s" },
            };
            const Method* method = findMethod(propertyMethods, interface, member);
            if (!method)
                return refuse(call, QDBusError::UnknownMethod, QStringLiteral("No method %1").arg(call.member()));
            if (signature != method->signature)
                return refuse(call, QDBusError::InvalidArgs,
                    QStringLiteral("%1 takes (%2), not (%3)")
                        .arg(call.member(), qs(method->signature), call.signature()));
            // The bridge reads GetAll as it reads Get, with a property name
            // that GetAll does not carry.
            if (member == "GetAll")
                return refuse(
                    call, QDBusError::NotSupported, QStringLiteral("Properties are read one at a time with Get"));
            return propertyRefusal(call, member);
        }

        const Method* method = findMethod(methods, interface, member);
        if (!method)
            return refuse(call, QDBusError::UnknownMethod,
                QStringLiteral("No method %1 in interface '%2'").arg(call.member(), call.interface()));
        if (signature != method->signature)
            return refuse(call, QDBusError::InvalidArgs,
                QStringLiteral("%1.%2 takes (%3), not (%4)")
                    .arg(call.interface(), call.member(), qs(method->signature), call.signature()));
        if (!offered(interface, call.path()))
            return refuse(
                call, QDBusError::UnknownInterface, QStringLiteral("The object offers no %1").arg(call.interface()));
        // The bridge answers an action index outside the object's actions
        // with UnknownObject, as if the object were gone.
        if (actionCall(call))
            if (QAccessibleInterface* object = accessibleAt(call.path()); object && object->isValid()) {
                const int index = call.arguments().at(0).toInt();
                const auto count = static_cast<int>(actionNames(object).size());
                if (index < 0 || index >= count)
                    return refuse(call, QDBusError::InvalidArgs,
                        QStringLiteral("The object has %1 actions; there is no action %2").arg(count).arg(index));
            }
        return std::nullopt;
    }

    // A Properties call (Get or Set) on one property of one AT-SPI interface.
    bool propertyCall(const QDBusMessage& call, const char* member, const char* interface, const char* property)
    {
        if (call.interface() != QLatin1String(properties.data(), static_cast<qsizetype>(properties.size()))
            || call.member() != QLatin1String(member))
            return false;
        const QList<QVariant> arguments = call.arguments();
        return arguments.size() >= 2 && arguments.at(0).toString() == QLatin1String(interface)
            && arguments.at(1).toString() == QLatin1String(property);
    }

    // Properties.Get of an object's locale, which the bridge (Qt 6.4) answers
    // for no object.
    bool gettingLocale(const QDBusMessage& call)
    {
        return call.arguments().size() == 2 && propertyCall(call, "Get", "org.a11y.atspi.Accessible", "Locale");
    }

    // Properties.Set of the application's id, the one property the bridge
    // sets without replying.
    bool settingId(const QDBusMessage& call)
    {
        return call.arguments().size() == 3 && propertyCall(call, "Set", "org.a11y.atspi.Application", "Id");
    }

    // A fitting call whose values would have the bridge itself do unbounded
    // work before any interface of the program is asked, bounded to the text:
    // GetRangeExtents walks every offset of its range, however far outside
    // the text, and InsertText pads the inserted text to the length claimed
    // (2^31 - 1 characters, or memory that was never sent). Both are how
    // Qt 6.4.2's bridge reads those calls, not what AT-SPI asks of it. Nothing
    // the bridge would answer differently is changed. A text box cuts what
    // it is given once more (TextBoxAccessible::edit), for a bridge that is
    // reached without the guard.
    void bound(QDBusMessage& call)
    {
        const QString member = call.member();
        QList<QVariant> arguments = call.arguments();
        if (call.interface() == QLatin1String("org.a11y.atspi.Text") && member == QLatin1String("GetRangeExtents")) {
            QAccessibleInterface* object = accessibleAt(call.path());
            const QAccessibleTextInterface* text = object && object->isValid() ? object->textInterface() : nullptr;
            if (!text)
                return;
            // -1 as the end stands for the end of the text.
            const int count = text->characterCount();
            const int end = arguments.at(1).toInt();
            arguments[0] = std::clamp(arguments.at(0).toInt(), 0, count);
            if (end != -1)
                arguments[1] = std::clamp(end, 0, count);
        } else if (call.interface() == QLatin1String("org.a11y.atspi.EditableText")
            && member == QLatin1String("InsertText")) {
            const auto sent = static_cast<int>(arguments.at(1).toString().size());
            arguments[2] = std::clamp(arguments.at(2).toInt(), 0, sent);
        } else {
            return;
        }
        // The message shares its data with the call as it arrived, so the
        // bridge's reply still goes to the client that asked.
        call.setArguments(arguments);
    }

    // Text.GetRangeExtents as the bridge answers it (Qt 6.4,
    // AtSpiAdaptor::getRangeExtents) asks the text for the rectangle of every
    // offset of the range, each of which costs a text box a pass over its
    // text: a full box took seconds a call. While the bridge answers, the box
    // gives every offset of the range the whole range's rectangle, found in
    // one pass, so the union the bridge makes is the same (in text that mixes
    // directions, where the range is drawn) and the bridge still turns it into
    // the coordinates asked for. Any other use of the characters' rectangles
    // would still get rectangles within the range's.
    class RangeWalk {
    public:
        explicit RangeWalk(const QDBusMessage& call)
        {
            if (call.interface() != QLatin1String("org.a11y.atspi.Text")
                || call.member() != QLatin1String("GetRangeExtents"))
                return;
            QAccessibleInterface* object = accessibleAt(call.path());
            m_box = object && object->isValid() ? dynamic_cast<TextBoxAccessible*>(object->textInterface()) : nullptr;
            if (!m_box)
                return;
            const QList<QVariant> arguments = call.arguments();
            const int end = arguments.at(1).toInt();
            m_box->beginRangeWalk(arguments.at(0).toInt(), end == -1 ? m_box->characterCount() : end);
        }

        ~RangeWalk()
        {
            if (m_box)
                m_box->endRangeWalk();
        }

        RangeWalk(const RangeWalk&) = delete;
        RangeWalk& operator=(const RangeWalk&) = delete;

    private:
        TextBoxAccessible* m_box = nullptr;
    };

    // One range of Text.GetBoundedRanges, which the bridge cannot send: its
    // own type for the answer is not registered with D-Bus, so the caller
    // would wait for an answer that never comes.
    struct BoundedRange {
        int start = 0;
        int end = 0;
        QString content;
        QDBusVariant value;
    };

    QDBusArgument& operator<<(QDBusArgument& argument, const BoundedRange& range)
    {
        argument.beginStructure();
        argument << range.start << range.end << range.content << range.value;
        argument.endStructure();
        return argument;
    }

    const QDBusArgument& operator>>(const QDBusArgument& argument, BoundedRange& range)
    {
        argument.beginStructure();
        argument >> range.start >> range.end >> range.content >> range.value;
        argument.endStructure();
        return argument;
    }
}

class AccessibilityGuard::Guard final : public QDBusVirtualObject, public QAccessible::ActivationObserver {
public:
    Guard()
    {
        qDBusRegisterMetaType<BoundedRange>();
        qDBusRegisterMetaType<QList<BoundedRange>>();
        QAccessible::installActivationObserver(this);
    }

    ~Guard() override
    {
        QAccessible::removeActivationObserver(this);
        QDBusConnection bus(QString::fromLatin1(busName));
        if (bus.isConnected() && bus.objectRegisteredAt(QString::fromLatin1(accessiblePath)) == this)
            bus.unregisterObject(QString::fromLatin1(accessiblePath));
    }

    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // Called as accessibility comes on, before the bridge registers the
    // object that answers for the accessible objects: the guard takes the
    // path first, so no call ever reaches that object unchecked, and the
    // bridge's own registration finds the path taken. That order is Qt
    // 6.4.2's (observers are told before the bridge registers), not a
    // promise; in the other order the guard finds the bridge's object on the
    // path and takes its place.
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            standGuard();
    }

    void standGuard()
    {
        QDBusConnection bus(QString::fromLatin1(busName));
        if (!bus.isConnected())
            return;
        const QString path = QString::fromLatin1(accessiblePath);
        QObject* there = bus.objectRegisteredAt(path);
        if (there == this)
            return;
        if (there) {
            // The bridge came first (accessibility was on before the guard
            // existed): it steps back behind the guard.
            auto* bridgeObject = qobject_cast<QDBusVirtualObject*>(there);
            if (!bridgeObject) {
                missingBridge("the object on the accessibility path is not the bridge's");
                return;
            }
            m_bridge = bridgeObject;
            bus.unregisterObject(path);
        }
        bus.registerVirtualObject(path, this, QDBusConnection::SubPath);
    }

    QString introspect(const QString& path) const override
    {
        QDBusVirtualObject* target = bridge();
        return target ? target->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (const std::optional<QDBusMessage> error = refusal(message)) {
            connection.send(*error);
            return true;
        }
        // The bridge does not know GetLocalizedName and gives its actions no
        // localized names of their own; the guard answers with the name the
        // object's action interface gives in the user's language.
        if (actionCall(message) && message.member() == QLatin1String("GetLocalizedName"))
            if (QAccessibleInterface* object = accessibleAt(message.path()); object && object->isValid()) {
                const QString name = actionNames(object).at(message.arguments().at(0).toInt());
                QAccessibleActionInterface* actions = object->actionInterface();
                connection.send(message.createReply(actions ? actions->localizedActionName(name) : name));
                return true;
            }
        // Each object answers the language of its window, so that a screen
        // reader can choose a voice for it; the application, in no window,
        // the locale the bridge gives it in Application.GetLocale.
        if (gettingLocale(message))
            if (QAccessibleInterface* object = accessibleAt(message.path()); object && object->isValid()) {
                QString locale = localeOf(object->object());
                if (locale.isEmpty())
                    locale = QLocale().name();
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(locale))));
                return true;
            }
        // The bridge reports no ranges at all; the guard sends that answer.
        if (message.interface() == QLatin1String("org.a11y.atspi.Text")
            && message.member() == QLatin1String("GetBoundedRanges") && accessibleAt(message.path())) {
            connection.send(message.createReply(QVariant::fromValue(QList<BoundedRange>())));
            return true;
        }
        QDBusVirtualObject* target = bridge();
        if (!target) {
            if (!m_saidMissing)
                missingBridge("the bridge's object is not at " + std::string(bridgePath));
            m_saidMissing = true;
            return false;
        }
        QDBusMessage call = message;
        bound(call);
        const RangeWalk walk(call);
        const bool answered = target->handleMessage(call, connection);
        // Qt 6.4's bridge sets the application's id and sends no reply
        // (AtSpiAdaptor::applicationInterface, SetId), so the caller would
        // wait for its time-out: the guard replies for it.
        if (answered && settingId(message) && message.isReplyRequired())
            connection.send(message.createReply());
        // The bridge declines many AT-SPI calls it has no answer for on the
        // object (an application's methods on a button, Selection on objects
        // without one, scrolling), and the bus then tells the caller there is
        // no such object: the guard says what is true instead.
        if (!answered && message.interface().startsWith(QLatin1String("org.a11y.atspi."))) {
            QAccessibleInterface* object = accessibleAt(message.path());
            if (object && object->isValid()) {
                connection.send(refuse(message, QDBusError::NotSupported,
                    QStringLiteral("The object does not answer %1.%2").arg(message.interface(), message.member())));
                return true;
            }
        }
        return answered;
    }

private:
    // The bridge's object is made after the guard took the path, so it is
    // found at the first call.
    QDBusVirtualObject* bridge() const
    {
        if (!m_bridge) {
            const QDBusConnection bus(QString::fromLatin1(busName));
            if (QObject* bridge = bus.objectRegisteredAt(QString::fromLatin1(bridgePath)))
                m_bridge = bridge->findChild<QDBusVirtualObject*>(QString(), Qt::FindDirectChildrenOnly);
        }
        return m_bridge;
    }

    mutable QPointer<QDBusVirtualObject> m_bridge;
    bool m_saidMissing = false;
};

// Accessibility comes on only once the bus answers, with the event loop
// running (so Qt 6.4.2 does), so the observer sees every activation. Asking QAccessible whether it
// is already on would start the bridge, and its session bus connection, here on
// the main thread.
AccessibilityGuard::AccessibilityGuard()
    : m_guard(std::make_unique<Guard>())
{
}

AccessibilityGuard::~AccessibilityGuard() = default;

} // namespace runtime
