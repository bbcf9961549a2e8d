// The second writer of the key legend sheet beside the SVG one: draws a page
// through a device context, a printer's at true size or a window's for the
// preview. The layout is the sheet's; this only draws it.
#pragma once

#include <windows.h>

#include "LegendSheet.h"
#include "PrintJob.h"

namespace korvel::editor {

// Draws `page` where `mapping` puts the paper's millimetres on `dc`. Leaves
// the device context's state as it was.
void DrawLegendPage(HDC dc, const legends::SheetPage& page, const legends::DeviceMapping& mapping);

}  // namespace korvel::editor
