#pragma once

// The controls of a live window: the client area that paints labels, shapes,
// lines and pictures, and the button and text box widgets above it.

#include "runtime/Strings.h"
#include "windows/Description.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string_view>

namespace runtime {

// What a screen reader calls a control: its accessible name with its caption.
[[nodiscard]] QString accessibleNameOf(const windows::Control&);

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
// clicks it, as Space does; the window it is on moves the focus on other
// keys first (FormWindow::moveFocusOnKey).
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
    void keyPressEvent(QKeyEvent*) override;

private:
    const windows::Control& m_control;
};

} // namespace runtime
