#include "direction/configured_size.h"

ConfiguredSize configured_size;
