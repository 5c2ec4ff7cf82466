#pragma once

// Two AT-SPI text requests make the toolkit's bridge itself do unbounded work
// before any accessible interface of the program is asked: GetRangeExtents
// walks every offset of the requested range, however far outside the text,
// and InsertText sizes the inserted string to whatever length the client
// claims. The program stands in front of the bridge's object tree on the
// accessibility bus and bounds both to the text before passing every
// request on, unchanged otherwise.

namespace runtime {

// Starts standing in front of the bridge as soon as the bridge serves the
// accessibility bus, now or whenever an assistive tool turns it on later.
void boundTextRequests();

} // namespace runtime
