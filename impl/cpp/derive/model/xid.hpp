// Forwards to the header's home in tt/, for files not yet moved to it.
#pragma once

#include "tt/xid.hpp"
