#pragma once
// The one way the tool includes <windows.h> (and <commctrl.h> for the common
// controls): lean, without min/max macros, ANSI API names. Only sources under
// a win32/ folder include it. The Windows version its declarations go up to
// is set once for the whole build (cmake/Platform.cmake).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#undef UNICODE
#undef _UNICODE

#include <windows.h>

#include <commctrl.h>  // after <windows.h>, which it needs
