#include <gtest/gtest.h>

// Placeholder until the resource checks land.
TEST(ResourcesTest, Placeholder) { SUCCEED(); }
