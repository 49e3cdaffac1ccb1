#pragma once

// The stateless utility helpers, one header per concern.

#include "VellUtilsDates.h"
#include "VellUtilsScenes.h"
#include "VellUtilsText.h"
#include "VellUtilsTimecode.h"
#include "VellUtilsVersion.h"
#include "VellUtilsCloud.h"
