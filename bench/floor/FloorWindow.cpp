/*
 * Builds the floor window with plain Qt widgets from the program's constant window descriptions.
 * build picks Form1's or Form2's description, creates a main window with a menu bar and a coloured
 * client widget, then creates one widget per described control, placed by converting twips to
 * pixels. colourOf and fontOf turn the described colours and fonts into Qt ones, falling back to
 * fixed defaults when a value is unset or is a system colour. colourWidget applies each colour
 * through the widget's palette or through a style sheet, whichever the Colouring from
 * colouringFromArguments selects. The returned window has no parent, is not shown, and belongs to
 * the caller.
 */
#include "FloorWindow.h"

#include "windows/WindowClass.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

#include <cmath>
#include <cstring>

namespace floorwindow {

namespace {
    // The geometry, captions and colours come from the program's own constant
    // descriptions of Form1 and Form2, so the floor shows the same tables;
    // everything the floor does at run time is plain Qt.
    const windows::WindowDescription& descriptionOf(Language language)
    {
        // Thai selects Form2; every other language selects Form1.
        return language == Language::Thai ? windows::Form2.description : windows::Form1.description;
    }

    int px(int twips) { return windows::twipsToPixels(twips); }
    QRect boxOf(const windows::Control& c) { return { px(c.left), px(c.top), px(c.width), px(c.height) }; }
    QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

    // An absent colour or a system colour has no fixed RGB value here, so the caller's fallback
    // for that widget is used instead.
    QColor colourOf(std::optional<windows::Colour> colour, QColor fallback)
    {
        if (!colour || colour->isSystem())
            return fallback;
        return QColor(colour->red(), colour->green(), colour->blue());
    }

    // The same faces as the program's, picked the obvious way.
    QFont fontOf(const std::optional<windows::Font>& f)
    {
        // Controls without a font of their own get this default face at 11 pixels.
        if (!f) {
            QFont font(QStringLiteral("Loma"));
            font.setPixelSize(11);
            return font;
        }
        // The Thai faces the program picks, at the sizes it picks them.
        QString family = QStringLiteral("Loma");
        double scale = 1.0;
        if (f->face == "Monotype Corsiva") {
            family = QStringLiteral("Z003");
        } else if (f->face == "JasmineUPC") {
            family = QStringLiteral("Kinnari");
            scale = 0.58;
        } else if (f->face == "CordiaUPC") {
            scale = 0.54;
        } else if (f->face == "Numskill") {
            family = QStringLiteral("URW Gothic");
        }
        QFont font(family);
        // The described size is divided by 10000 and converted from points to pixels at 96 per
        // inch, then scaled for the faces listed above; a size of 120000 gives 120000 * 96 / 72 /
        // 10000 = 16 pixels, or lround(16 * 0.58) = 9 for JasmineUPC.
        font.setPixelSize(static_cast<int>(std::lround(f->size * 96.0 / 72.0 / 10000.0 * scale)));
        // The description's weight value is passed straight through as a Qt weight, with no
        // conversion.
        font.setWeight(static_cast<QFont::Weight>(f->weight));
        font.setItalic(f->italic);
        return font;
    }

    void colourWidget(QWidget* w, Colouring colouring, QPalette::ColorRole backRole, QColor back,
        QPalette::ColorRole foreRole, QColor fore, const char* type)
    {
        // Palette colouring sets the two roles on a copy of the widget's palette and stops there;
        // the style-sheet path below never touches the palette.
        if (colouring == Colouring::Palette) {
            QPalette pal = w->palette();
            pal.setColor(backRole, back);
            pal.setColor(foreRole, fore);
            w->setPalette(pal);
            return;
        }
        // The selector is the widget's own Qt class name, so the rule matches that widget and not
        // the client around it.
        w->setStyleSheet(QStringLiteral("%1 { background-color: %2; color: %3; }")
                             .arg(QLatin1String(type), back.name(), fore.name()));
    }
}

QWidget* build(Colouring colouring, Language language)
{
    const windows::WindowDescription& d = descriptionOf(language);
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("Floor"));
    window->setWindowTitle(QStringLiteral("Floor"));

    QMenuBar* bar = window->menuBar();
    // The program's menu face, so that the window has the program's height.
    QFont menuFont(QStringLiteral("Loma"));
    menuFont.setPixelSize(12);
    bar->setFont(menuFont);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QObject::connect(file->addAction(QStringLiteral("E&xit")), &QAction::triggered, qApp, &QApplication::quit);
    bar->addAction(QStringLiteral("About"));

    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("client"));
    const QColor back = colourOf(d.backColour, Qt::cyan);
    if (colouring == Colouring::Palette) {
        QPalette pal = client->palette();
        pal.setColor(QPalette::Window, back);
        client->setPalette(pal);
        // A plain QWidget does not paint its Window role unless auto-fill is on, so without this
        // line the palette colour would not show.
        client->setAutoFillBackground(true);
    } else {
        // The object-name selector limits the rule to the client widget; an unselected rule would
        // cascade to every child widget.
        client->setStyleSheet(QStringLiteral("#client { background-color: %1; }").arg(back.name()));
    }
    window->setCentralWidget(client);

    for (const windows::Control& c : d.controls) {
        switch (c.kind) {
        case windows::Kind::CommandButton: {
            auto* button = new QPushButton(text(c.caption), client);
            button->setGeometry(boxOf(c));
            button->setFont(fontOf(c.font));
            colourWidget(button, colouring, QPalette::Button, colourOf(c.backColour, QColor(0xFF, 0xFF, 0xE1)),
                QPalette::ButtonText, Qt::black, "QPushButton");
            // Only the control named Command78 quits the application; every other button does
            // nothing when clicked.
            if (c.name == "Command78")
                QObject::connect(button, &QPushButton::clicked, qApp, &QApplication::quit);
            break;
        }
        case windows::Kind::TextBox: {
            auto* edit = new QLineEdit(client);
            edit->setGeometry(boxOf(c));
            edit->setFont(fontOf(c.font));
            colourWidget(edit, colouring, QPalette::Base, colourOf(c.backColour, Qt::white), QPalette::Text, Qt::black,
                "QLineEdit");
            break;
        }
        case windows::Kind::Label: {
            auto* label = new QLabel(text(c.caption), client);
            label->setGeometry(boxOf(c));
            label->setFont(fontOf(c.font));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            // Labels fill their own background only under palette colouring; under style sheets
            // the background-color rule paints it instead.
            label->setAutoFillBackground(colouring == Colouring::Palette);
            colourWidget(label, colouring, QPalette::Window, colourOf(c.backColour, back), QPalette::WindowText,
                colourOf(c.foreColour, Qt::black), "QLabel");
            break;
        }
        case windows::Kind::Shape: {
            auto* frame = new QFrame(client);
            frame->setGeometry(boxOf(c));
            const QColor border = colourOf(c.borderColour, Qt::black);
            if (colouring == Colouring::Palette) {
                frame->setFrameStyle(QFrame::Box | QFrame::Plain);
                QPalette pal = frame->palette();
                pal.setColor(QPalette::WindowText, border);
                frame->setPalette(pal);
            } else {
                frame->setStyleSheet(QStringLiteral("QFrame { border: 1px dashed %1; }").arg(border.name()));
            }
            // The outline lies under the labels and edits inside it.
            frame->lower();
            break;
        }
        // Lines and images get no widget in the floor.
        case windows::Kind::Line:
        case windows::Kind::Image:
            break;
        }
    }
    // The described size is the client area alone, so the menu bar's preferred height is added on
    // top of it.
    window->resize(px(d.clientWidth), px(d.clientHeight) + bar->sizeHint().height());
    return window;
}

Colouring colouringFromArguments(int argc, char** argv)
{
    // An argument equal to "--css" anywhere after the program name selects style sheets; every
    // other command line gets palettes.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--css") == 0)
            return Colouring::StyleSheet;
    return Colouring::Palette;
}

} // namespace floorwindow
