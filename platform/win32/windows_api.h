#pragma once
// The one way the tool includes <windows.h> (and <commctrl.h> for the common
// controls): lean, without min/max macros, ANSI API names. Only sources under
// a win32/ folder include it.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#undef UNICODE
#undef _UNICODE

#include <windows.h>

#include <commctrl.h>  // after <windows.h>, which it needs
