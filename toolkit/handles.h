#pragma once
// The toolkit keeps its handles in the shared owners of win/handles.h.
#include "win/handles.h"

namespace tk {
using win::Brush;
using win::Font;
using win::GdiObject;
using win::Handle;
using win::Icon;
using win::Menu;
}  // namespace tk
