#pragma once
// The second group of registrations, besides the control installers: static
// texts, filled controls and registered containers, one header each.
#include "skin/filled_controls.h"
#include "skin/panels.h"
#include "skin/static_texts.h"
