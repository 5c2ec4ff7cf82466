#pragma once

// The languages screen readers are told the program's words are in, so that
// one that can switches to a voice for them: each object answers the
// language of its window, and a text box's text carries the language its
// letters are written in.

#include <QString>
#include <QStringView>

class QObject;

namespace runtime {

// The locale AT-SPI gives an object (Accessible.Locale): the language of the
// window the object belongs to, "en" or "th", or an empty text for an object
// outside the program's windows (the application). A language without a
// country: the windows' words say which language they are in, not which
// country's usage.
[[nodiscard]] QString localeOf(const QObject* object);

// The language of a text as its letters show it: "th" for Thai letters,
// "en" for Latin ones (every Latin word the program shows is English), and
// an empty text when it has no letters (a number) or letters of both, where
// no one language is true of the whole.
[[nodiscard]] QString languageOfText(QStringView text);

} // namespace runtime
