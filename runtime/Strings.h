#pragma once

// Text between the program's constant data, which is UTF-8, and Qt.

#include <QString>

#include <string_view>

namespace runtime {

// UTF-8 text as Qt text.
[[nodiscard]] inline QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace runtime
