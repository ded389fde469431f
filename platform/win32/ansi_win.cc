#include "platform/paths.h"
#include "platform/win32/windows_api.h"

namespace quillmend {

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByteEx(CP_ACP, byte) != FALSE; }

}  // namespace quillmend
