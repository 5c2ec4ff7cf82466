#include "windows/Description.h"

namespace windows {

const Control* findControl(const WindowDescription& window, std::string_view name, std::optional<std::int16_t> index)
{
    for (const Control& control : window.controls)
        if (control.name == name && control.index == index)
            return &control;
    return nullptr;
}

namespace {
    void collect(std::span<const MenuItem> items, int depth, int& id, std::vector<NumberedMenuItem>& out)
    {
        for (const MenuItem& item : items) {
            out.push_back({ &item, id++, depth });
            collect(item.children, depth + 1, id, out);
        }
    }

    // Decodes one UTF-8 sequence at `at`; malformed bytes read as U+FFFD.
    char32_t decodeAt(std::string_view s, std::size_t at, std::size_t& length)
    {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
        const unsigned char lead = byte(at);
        length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (at + length > s.size() || (length == 1 && lead >= 0x80)) {
            length = 1;
            return U'\uFFFD';
        }
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            code = (code << 6) | (byte(at + i) & 0x3F);
        return code;
    }
}

std::vector<NumberedMenuItem> menuItems(const WindowDescription& window)
{
    std::vector<NumberedMenuItem> out;
    int id = static_cast<int>(window.controls.size()) + 1;
    collect(window.menu, 0, id, out);
    return out;
}

const MenuItem* findMenuItem(const WindowDescription& window, std::string_view name, std::optional<std::int16_t> index)
{
    for (const NumberedMenuItem& entry : menuItems(window))
        if (entry.item->name == name && entry.item->index == index)
            return entry.item;
    return nullptr;
}

ShownCaption showCaption(std::string_view caption)
{
    ShownCaption shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&' || i + 1 == caption.size()) {
            shown.text.push_back(caption[i]);
            continue;
        }
        ++i;
        if (caption[i] == '&') {
            shown.text.push_back('&');
            continue;
        }
        if (!shown.accessKey) {
            std::size_t length = 0;
            shown.accessKey = decodeAt(caption, i, length);
            shown.accessKeyOffset = shown.text.size();
        }
        shown.text.push_back(caption[i]);
    }
    return shown;
}

} // namespace windows
