#pragma once
// Hard and symbolic links to a file, for the tests that nothing is written
// through one. Names in Windows form, as the temporary folder gives them.

#include <string>

namespace quillmend::testing {

enum class Link { kHard, kSymbolic };

// Makes `link` lead to `target`; false when the system cannot.
bool MakeLink(Link kind, const std::string& target, const std::string& link);
// Whether the folder lists the name, whatever it leads to.
bool Listed(const std::string& name);
// Removes the link itself, never what it leads to; under Wine, only while
// that is there.
bool RemoveLink(Link kind, const std::string& link);

}  // namespace quillmend::testing
