#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "language_test_support.h"
#include "languages/ini_file.h"
#include "languages/language_list.h"

namespace {

std::string listing() {
  std::FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  language_table_write(stream);
  std::string text(static_cast<std::size_t>(std::ftell(stream)), '\0');
  std::rewind(stream);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
  std::fclose(stream);
  return text;
}

const std::string header =
    "\n"
    "Name         Cmt.Start    Cmt.End      Regular Expression\n"
    "----         ---------    -------      ------------------\n";

class Listing : public LanguageTest {};

TEST_F(Listing, EmptyTable) {
  EXPECT_EQ(listing(), header + "\n0 languages, default language is \"top\"\n");
}

TEST_F(Listing, ColumnsArePaddedAndLongFieldsPushTheRest) {
  flatten_options.default_language = "nowhere";  // named whether or not it exists
  language_line_parse(definition("c", "/*@@", "*/", ".*\\\\.[ch]"));
  language_line_parse(definition("averylonglanguage", "#@@", "", ".*\\\\.x"));
  language_line_parse(definition("exactly12chr", "123456789012", "", ""));
  EXPECT_EQ(listing(), header +
                           "c            /*@@         */           .*\\.[ch]\n"
                           "averylonglanguage #@@                       .*\\.x\n"
                           "exactly12chr 123456789012              \n"
                           "\n3 languages, default language is \"nowhere\"\n");
}

TEST_F(Listing, OneLanguageStillSaysLanguages) {
  language_line_parse(definition("top", "#@@", "", ""));
  EXPECT_EQ(listing(), header +
                           "top          #@@                       \n"
                           "\n1 languages, default language is \"top\"\n");
}

TEST_F(Listing, ListGoesToStandardOutput) {
  language_line_parse(definition("sh", "#@@", "", ".*\\\\.sh"));
  ::testing::internal::CaptureStdout();
  language_table_list();
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), listing());
}

}  // namespace
