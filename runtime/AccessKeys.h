#pragma once

// Access keys, the underlined letters of the menus, matched by the key
// pressed whatever keyboard group is active, as desktop toolkits match them.
// The toolkit (Qt 6.4) matches them in an open menu by the character the
// active group gives, and with Alt adds only the letter of the keyboard's
// first Latin group: with a Thai group active, the key that gives "f" in
// the Latin group gives a Thai letter, and E&xit's X no longer chooses it;
// with th alone, Alt+F opens nothing; and Form2's Thai letters are not
// reached while a Latin group is active. The groups are read from the X
// display's keyboard map; on Wayland the toolkit keeps its own matching.

#include <QObject>

#include <vector>

namespace runtime {

// Watches the key presses of the whole application: a key that gives no
// access key of the open menu, of the menu bar or, with Alt, of the window's
// menu bar in the active group, but gives one in another group, is taken as
// that access key.
class AccessKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The characters an X key code gives in every group and level of the X
// display's keyboard map; with no Latin letter or digit among them, also
// the one the key is labelled with on a US keyboard, which Thai keyboards
// carry beside the Thai letters. Empty when the platform is not X.
[[nodiscard]] std::vector<char32_t> charactersOfKey(unsigned keyCode);

} // namespace runtime
