#pragma once
// The small routines the whole engine paints with, one header for each
// concern: the skin background behind a control and the memory DCs it lives
// in; where a control lies relative to its skinned window; the GDI+ figures
// and fills; and the window DC that leaves the controls alone.
#include "skin/controls/clipped_window_dc.h"
#include "skin/controls/control_background.h"
#include "skin/controls/gdiplus_helpers.h"
#include "skin/controls/geometry.h"
#include "skin/controls/kept_layer.h"
