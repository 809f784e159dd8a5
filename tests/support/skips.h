#pragma once
// What this machine cannot set up, said instead of passed over.
#include <string>

namespace testing_support {

// A row of a table that cannot run here: the other rows still run, and the
// row is named among the skipped at the end of the test program (and of the
// run, see scripts/test). A test whose every row is skipped should end with
// GTEST_SKIP().
void SkipRow(const std::string& row, const std::string& why);

// How many rows the running test has skipped so far.
int RowsSkipped();

}  // namespace testing_support
