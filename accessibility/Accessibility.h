#pragma once

// How screen readers meet the program's widgets: windows as frames or
// dialogs, painted labels as static text, the picture as a graphic, the
// legend's swatches as buttons labelled by the legend labels beside them,
// and the text boxes through the program's own text interface.

namespace runtime {

// Installs the choice of accessible interface for the program's widgets, and
// the delivery of changed descriptions (DescriptionEvents.h); once is
// enough, and later calls do nothing.
void installAccessibleInterfaces();

} // namespace runtime
