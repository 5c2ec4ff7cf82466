#pragma once

// A live window built from its description: the menu bar, the client area
// that paints the labels, shapes, lines, images and window picture, and the
// buttons and text boxes as child widgets above them.

#include "windows/WindowClass.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <vector>

class QMenuBar;

namespace runtime {

class QtRuntime;

// The client area. It paints every control that is no child window, from the
// last listed to the first, so that earlier ones end on top.
class Surface final : public QWidget {
public:
    Surface(const windows::WindowDescription&, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const windows::WindowDescription& m_description;
};

// Stands where a label or an image is painted so that a screen reader finds
// it: it paints nothing and lets every mouse event through to the surface.
class PaintedControl final : public QWidget {
public:
    PaintedControl(const windows::Control&, QWidget* parent);
    [[nodiscard]] const windows::Control& description() const { return m_control; }

private:
    const windows::Control& m_control;
};

// A command button. The graphical style paints its face in its back colour;
// the standard style is the platform's push button. Enter on a focused button
// clicks it, as Space does.
class FormButton final : public QPushButton {
public:
    FormButton(const windows::Control&, QWidget* parent);
    [[nodiscard]] const windows::Control& description() const { return m_control; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    const windows::Control& m_control;
};

// A single-line text box with a sunken border.
class TextBox final : public QLineEdit {
public:
    TextBox(const windows::Control&, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    const windows::Control& m_control;
};

class FormWindow final : public QWidget {
public:
    FormWindow(QtRuntime&, std::size_t kind, const windows::WindowClass&);

    [[nodiscard]] const windows::WindowDescription& description() const { return m_class.description; }
    [[nodiscard]] Surface* surface() const { return m_surface; }
    [[nodiscard]] QMenuBar* menuBar() const { return m_menuBar; }
    // The child widget of a control (by its place in the control list), or
    // nullptr for a control painted on the surface.
    [[nodiscard]] QWidget* widgetAt(std::size_t place) const { return m_widgets[place]; }
    [[nodiscard]] QWidget* widgetNamed(std::string_view name) const;
    // The buttons and text boxes in ascending tab index: the focus order.
    [[nodiscard]] const std::vector<QWidget*>& focusOrder() const { return m_focusOrder; }

    // Places the window by its start-up position, shows it and gives the
    // focus to the first control of the focus order.
    void showLoaded();
    // Shows the window again when it is minimised, and brings it to the front
    // with the keyboard.
    void bringToFront();
    // The runtime no longer owns the window: a later close is no platform
    // close command any more.
    void detach() { m_detached = true; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    void buildControls();
    void buildMenu();
    void checkBindings() const;
    void placeCentred();
    void prepareBackingStore();

    QtRuntime& m_runtime;
    std::size_t m_kind;
    const windows::WindowClass& m_class;
    QMenuBar* m_menuBar = nullptr;
    Surface* m_surface = nullptr;
    std::vector<QWidget*> m_widgets;
    std::vector<QWidget*> m_focusOrder;
    FormButton* m_cancelButton = nullptr;
    bool m_detached = false;
    // Shown before the window manager reported the frame: the window is
    // centred again, once, when the frame becomes known.
    bool m_centreByFrame = false;
};

} // namespace runtime
