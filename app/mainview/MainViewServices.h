#pragma once

// The application's delegate as the main view's sources reach it: the
// running VividodiAppDelegate, or null when a headless delegate stands in
// (tests of the lists without a running application).

#include "AppServices.h"
#include "VividodiAppDelegate.h"

inline VividodiAppDelegate* appDelegate()
{
    return dynamic_cast<VividodiAppDelegate*>(myApp());
}
