#include "platform/paths.h"

namespace quillmend {

// Names off Windows are bytes; no code page has double-byte characters here.
bool IsAnsiLeadByte(unsigned char) { return false; }

}  // namespace quillmend
