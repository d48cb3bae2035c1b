// Must not compile: the platform stand-ins do not see the foundation.
#include "foundation/config_options.h"
