#pragma once
// The whole drawing-object layer.
#include "gfx/session.h"
#include "gfx/object.h"
#include "gfx/graphics.h"
#include "gfx/image.h"
#include "gfx/pen.h"
#include "gfx/brush.h"
#include "gfx/font.h"
#include "gfx/string_format.h"
#include "gfx/path.h"
#include "gfx/region.h"
