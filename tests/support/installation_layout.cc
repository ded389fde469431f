#include "tests/support/installation_layout.h"

#include "tests/support/temp_dir.h"

namespace quillmend::testing {

void WriteInstallationFiles(const std::string& rootDir, const std::string& systemDir, const InstallationFiles& files) {
  for (int row = 0; row < 5; ++row) {
    const TargetLayout& target = kTargetLayout[row];
    WriteFileBytes((target.inSystemDir ? systemDir : rootDir) + target.onDisk, files.target(row));
  }
  WriteFileBytes(rootDir + kReleaseUnitPath, files.releaseUnit);
  WriteFileBytes(rootDir + kDebugUnitPath, files.debugUnit);
  if (files.sourceFile) WriteFileBytes(rootDir + kSourceFilePath, *files.sourceFile);
}

}  // namespace quillmend::testing
