#include "fixes/install_dirs.h"

namespace quillmend {

TInstallDirs& InstallDirs() {
  static TInstallDirs dirs;
  return dirs;
}

}  // namespace quillmend
