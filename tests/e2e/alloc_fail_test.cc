// Running out of memory at any allocation ends the run cleanly: status 0
// with the whole output, or "flatten: out of memory" and status 1 after a
// prefix of it. Runs a test build whose allocator fails the N-th allocation,
// for every N that a small flattening reaches.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/e2e/sandbox.h"

namespace {

TEST(OutOfMemory, EveryAllocationMayFail) {
  Sandbox box;
  box.write("flatten.ini",
            "; languages\n"
            "language_create \"top\" \"#\" \"\" \"never\"\n"
            "language_create \"c\" \"/*@@\" \"*/\" \".*\\\\.[ch]\"\n"
            "language_create \"sh\" \"#@@\" \"\" \".*\\\\.sh\"\n");
  box.write("main.c",
            "int main(void) {\n/*@@Sbody:2*/\nreturn 0;\n/*@@Vinc/defs.h the definitions:4*/\n"
            "/*@@E*/\n}\n/*@@Vrun.sh:0*/\n");
  box.write("inc/defs.h", "#define A 1\n/*@@sdetail:2*/\n#define B 2\n/*@@E*/\n");
  box.write("run.sh", "echo hi\n#@@Sloop:1\nfor x; do :; done\n#@@E\n");
  const std::vector<std::string> arguments = {"-f", "-v", "-r", "main.c"};

  ProgramSetup setup;  // runs FLATTEN_BINARY, the program that fails allocations
  const ProgramResult full = box.run(arguments, setup);
  ASSERT_EQ(full.status, 0) << full.err;
  ASSERT_NE(full.out.find("echo hi"), std::string::npos);

  const std::string log = box.directory() + "/alloc.log";
  long tried = 0;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 100000) << "the allocations never ran out";
    setup.environment = {{"FLATTEN_ALLOC_FAIL_AT", std::to_string(n)}, {"FLATTEN_ALLOC_LOG", log}};
    std::remove(log.c_str());  // a run that writes no log must not pass on the last one's
    const ProgramResult r = box.run(arguments, setup);
    SCOPED_TRACE("failing allocation " + std::to_string(n));
    if (r.status == 0) {
      EXPECT_EQ(r.out, full.out);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "flatten: out of memory\n");
      EXPECT_TRUE(full.out.starts_with(r.out)) << r.out;
    }
    long allocations = 0;
    int reached = 0;
    std::ifstream(log) >> allocations >> reached;
    ASSERT_GT(allocations, 0) << "no log written";
    ++tried;
    if (!reached) break;  // every allocation of the run has failed once
  }
  EXPECT_GT(tried, 10);
}

}  // namespace
