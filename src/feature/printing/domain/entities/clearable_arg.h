#pragma once

// The helper lives in core/utils now; printing code keeps including it from here.
#include "core/utils/clearable_arg.h"
