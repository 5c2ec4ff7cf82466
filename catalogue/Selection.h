#pragma once

// Selecting an element: a click on an element button writes its record's
// five texts into the info panel of the button's own window.

#include "forms/Forms.h"

#include <string_view>

namespace catalogue {

// Writes the name, number, weight, melting and boiling texts of the record of
// `button` into txt1 to txt5 of `window`, in that order, stopping at the first
// write that fails. Raises forms::RuntimeError on that failure.
forms::Status selectElement(forms::Runtime&, forms::ObjectId window, std::string_view button);

// The Click handler that every element button of both main windows shares.
forms::Status elementClick(forms::Runtime&, forms::ObjectId self, const forms::Click&);

} // namespace catalogue
