#pragma once

// Tells screen readers a changed description with its text. The toolkit's
// AT-SPI bridge (Qt 6.4) sends a description change with the object's own
// path as the new value where AT-SPI defines the new text; Orca 43 fails on
// that value and says nothing. The program sends the change itself, with the
// text, and the bridge every other event as before.

namespace runtime {

// Installs the delivery once; later calls do nothing.
void installDescriptionEvents();

} // namespace runtime
