#include "app/main_frm.h"
