#pragma once
// A JSON document of quillmend-cli as a test reads it: parsed by a JSON
// parser (nlohmann::json), and validated against the published schema
// (cli/quillmend-cli.schema.json) by a JSON Schema validator, Python's
// jsonschema. Natively each document is validated at once; under Wine, which
// cannot wait for a Linux process, each is kept in the build's
// json-documents folder, which a later test validates as a whole.

#include <nlohmann/json.hpp>

#include <string>

namespace quillmend::testing {

// The parsed document; a text that is no JSON, or a document the schema does
// not admit, fails the running test (the document is then null).
nlohmann::json CheckedDocument(const std::string& text);

}  // namespace quillmend::testing
