/*
 * Looks up the clicked button's record and writes its five texts into the window through
 * panelFields. elementClick forwards the click's control name.
 */
#include "catalogue/Selection.h"

#include "catalogue/Catalogue.h"

namespace catalogue {

forms::Status selectElement(forms::Runtime& runtime, forms::ObjectId window, std::string_view button)
{
    const Element* element = find(button);
    // An unknown name returns invalidArgument before the window is touched.
    if (!element)
        return forms::status::invalidArgument;

    const forms::Ref self = forms::Ref::share(runtime, window);
    for (const PanelField& field : panelFields)
        forms::setText(self, field.textBox, element->*field.text);
    return forms::status::ok;
}

forms::Status elementClick(forms::Runtime& runtime, forms::ObjectId self, const forms::Click& click)
{
    return selectElement(runtime, self, click.control);
}

} // namespace catalogue
