#include "core/PublicFunc.h"
