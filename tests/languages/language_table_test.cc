/*
 * Checks the printed language table character for character. Each test parses definition lines
 * into the table, or leaves it empty, then compares the text read back by listing() with the fixed
 * header, the expected rows and the closing count.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "languages/ini_file.h"
#include "languages/language_list.h"
#include "tests/languages/language_test_support.h"
#include "tests/support/temporary_stream.h"

namespace {

const std::string header =
    "\n"
    "Name         Cmt.Start    Cmt.End      Regular Expression\n"
    "----         ---------    -------      ------------------\n";

class Listing : public LanguageTest {
 protected:
  // The stream stands at its end after the write, so ftell gives the length to read back; it must
  // be asked before the rewind.
  std::string listing() const {
    std::FILE* stream = temporary_stream();
    EXPECT_NE(stream, nullptr);
    language_table_write(table, options, stream);
    std::string text(static_cast<std::size_t>(std::ftell(stream)), '\0');
    std::rewind(stream);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
    std::fclose(stream);
    return text;
  }
};

TEST_F(Listing, EmptyTable) {
  EXPECT_EQ(listing(), header + "\n0 languages, default language is \"top\"\n");
}

TEST_F(Listing, ColumnsArePaddedAndLongFieldsPushTheRest) {
  options.default_language = "nowhere";  // named whether or not it exists
  // Four backslashes here are two in the definition line and one in the listing.
  language_line_parse(table, definition("c", "/*@@", "*/", ".*\\\\.[ch]"));
  language_line_parse(table, definition("averylonglanguage", "#@@", "", ".*\\\\.x"));
  language_line_parse(table, definition("exactly12chr", "123456789012", "", ""));
  // The first three fields are padded to 12 characters plus a space. The 17-character name keeps
  // just its space and shifts the rest by 5; empty fields still leave their padding.
  EXPECT_EQ(listing(), header +
                           "c            /*@@         */           .*\\.[ch]\n"
                           "averylonglanguage #@@                       .*\\.x\n"
                           "exactly12chr 123456789012              \n"
                           "\n3 languages, default language is \"nowhere\"\n");
}

TEST_F(Listing, OneLanguageStillSaysLanguages) {
  language_line_parse(table, definition("top", "#@@", "", ""));
  EXPECT_EQ(listing(), header +
                           "top          #@@                       \n"
                           "\n1 languages, default language is \"top\"\n");
}

}  // namespace
