#pragma once

// A live window built from its description: the menu bar, the client area
// that paints the labels, shapes, lines, images and window picture, and the
// buttons and text boxes as child widgets above them.

#include "runtime/Controls.h"
#include "windows/Regions.h"
#include "windows/WindowClass.h"

#include <QElapsedTimer>
#include <QMargins>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QMenuBar;

namespace runtime {

class QtRuntime;
class TitleBar;

class FormWindow final : public QWidget {
public:
    FormWindow(QtRuntime&, std::size_t kind, const windows::WindowClass&);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    [[nodiscard]] const windows::WindowDescription& description() const { return m_class.description; }
    [[nodiscard]] Surface* surface() const { return m_surface; }
    [[nodiscard]] QMenuBar* menuBar() const { return m_menuBar; }
    // The child widget of a control (by its place in the control list), or
    // nullptr for a control painted on the surface.
    [[nodiscard]] QWidget* widgetAt(std::size_t place) const { return m_widgets[place]; }
    [[nodiscard]] QWidget* widgetNamed(std::string_view name) const;
    // The buttons and text boxes in ascending tab index: the focus order.
    [[nodiscard]] const std::vector<QWidget*>& focusOrder() const { return m_focusOrder; }

    // Places the window centred on the screen (every window is: none has an
    // owner, so centre of owner is the screen's centre too), shows it and
    // gives the focus to the first control of the focus order.
    void showLoaded();
    // Shows the window again when it is minimised, and brings it to the front
    // with the keyboard.
    void bringToFront();
    // The runtime no longer owns the window: a later close is no platform
    // close command any more.
    void detach() { m_detached = true; }
    // Moves the focus as a key pressed on one of the window's buttons asks:
    // arrows, Home and End along the element grid, letters to the element
    // they name. False when the key moves nothing.
    bool moveFocusOnKey(const FormButton& on, const QKeyEvent&);
    // The control of this window that has the focus, or the one that had it
    // last while the menu bar or a menu holds it; empty before any.
    [[nodiscard]] const std::string& lastFocused() const { return m_lastFocused; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    // The frame around the window when the program draws it (TitleBar.h).
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void buildControls();
    void buildMenu();
    void checkBindings() const;
    void placeCentred();
    // The title bar and frame around the window's own area, where the
    // program draws them; none elsewhere.
    [[nodiscard]] QMargins frameMargins() const;
    // Marks the element button whose element the panel now shows.
    void markSelected(std::string_view control);
    // Remembers a control of this window taking the focus, and in which
    // region it lies.
    void noteFocus(QWidget* now);
    // F6 and Shift+F6, Ctrl+Home and Ctrl+End: false for any other key.
    bool moveBetweenRegions(const QKeyEvent&);
    void focusControl(std::string_view name);
    void openFirstMenu();
    // Gives the focus back to the control last focused, or to the first of
    // the focus order.
    void focusLastControl();

    QtRuntime& m_runtime;
    std::size_t m_kind;
    const windows::WindowClass& m_class;
    QMenuBar* m_menuBar = nullptr;
    // The title bar the program draws, where it draws one.
    TitleBar* m_titleBar = nullptr;
    Surface* m_surface = nullptr;
    std::vector<QWidget*> m_widgets;
    std::vector<QWidget*> m_focusOrder;
    bool m_detached = false;
    // Shown before the window manager reported the frame: the window is
    // centred again, once, when the frame becomes known.
    bool m_centreByFrame = false;
    // Letters typed on the grid, gathered into one search until the user
    // pauses for about a second, as lists on the desktop do.
    struct TypedSearch {
        // The button the search left the focus on: typing anywhere else
        // starts anew.
        const QWidget* at = nullptr;
        std::string letters;
        QElapsedTimer sinceLast;
    } m_typed;
    QMetaObject::Connection m_focusWatch;
    std::string m_lastFocused;
    // The element button last clicked: its element is in the panel.
    std::string m_selected;
    // The control last focused in each region (windows::Region).
    std::array<std::string, 3> m_lastInRegion;
};

} // namespace runtime
