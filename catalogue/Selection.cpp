#include "catalogue/Selection.h"

#include "catalogue/Catalogue.h"

#include <array>
#include <utility>

namespace catalogue {

forms::Status selectElement(forms::Runtime& runtime, forms::ObjectId window, std::string_view button)
{
    const Element* element = find(button);
    if (!element)
        return forms::status::invalidArgument;

    const forms::Ref self = forms::Ref::share(runtime, window);
    const std::array<std::pair<std::string_view, std::string_view>, 5> fields { {
        { "txt1", element->name },
        { "txt2", element->number },
        { "txt3", element->weight },
        { "txt4", element->melting },
        { "txt5", element->boiling },
    } };
    for (const auto& [textBox, text] : fields)
        forms::setText(self, textBox, text);
    return forms::status::ok;
}

forms::Status elementClick(forms::Runtime& runtime, forms::ObjectId self, const forms::Click& click)
{
    return selectElement(runtime, self, click.control);
}

} // namespace catalogue
