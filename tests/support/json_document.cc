#include "tests/support/json_document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "tests/support/temp_dir.h"

#if !defined(QUILLMEND_CLI_SCHEMA) || !defined(QUILLMEND_VALIDATE_JSON) || !defined(QUILLMEND_PYTHON3) || \
    !defined(QUILLMEND_JSON_DOCUMENTS)
#error "the build names the schema, the validator, its Python and the documents' folder"
#endif

namespace quillmend::testing {
namespace {

#ifdef _WIN32
std::string TestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test ? std::string(test->test_suite_name()) + "." + test->name() : "NoTest";
}

// Kept for the later validation, one file per document, named by its test:
// a test's files from an earlier run go when it keeps its first one.
void Validate(const std::string& text) {
  static std::map<std::string, int> documents;  // kept so far, by test
  const std::string test = TestName();
  const std::filesystem::path folder = QUILLMEND_JSON_DOCUMENTS;
  std::filesystem::create_directories(folder);
  int& count = documents[test];
  if (count == 0) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind(test + ".", 0) == 0) std::filesystem::remove(entry.path());
  }
  WriteFileBytes((folder / (test + "." + std::to_string(++count) + ".json")).string(), text);
}
#else
void Validate(const std::string& text) {
  const TempDir dir;
  const std::string document = dir.Join("/document.json"), report = dir.Join("/report.txt");
  WriteFileBytes(document, text);
  const std::string command = std::string("'") + QUILLMEND_PYTHON3 + "' '" + QUILLMEND_VALIDATE_JSON + "' '" +
                              QUILLMEND_CLI_SCHEMA + "' '" + document + "' >'" + report + "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << "the schema does not admit the document:\n" << ReadFileBytes(report) << text;
}
#endif

}  // namespace

nlohmann::json CheckedDocument(const std::string& text) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    ADD_FAILURE() << "no JSON document: " << error.what() << "\n" << text;
    return nullptr;
  }
  Validate(text);
  return document;
}

}  // namespace quillmend::testing
