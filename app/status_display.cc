#include "app/status_display.h"
