#include "core/md5.h"
