#include "widgets/backend.h"
