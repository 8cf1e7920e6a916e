#include "languages/ini_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/languages/language_test_support.h"

namespace {

class IniLine : public LanguageTest {
 protected:
  // The four texts of each language the lines gave, and the message that
  // ended the reading, if any; each line is fed in pieces of `piece` bytes
  // (0: whole).
  struct Outcome {
    std::vector<std::vector<std::string>> languages;
    std::vector<std::string> markers;  // the line marker template of each
    std::optional<std::string> message;
    bool operator==(const Outcome&) const = default;
  };
  Outcome parsed(const std::vector<std::string>& lines, std::size_t piece = 0) {
    table = LanguageTable{};
    IniLineParser parser(table);
    Outcome outcome;
    outcome.message = fatal_message([&] {
      for (const std::string& line : lines) {
        const std::size_t step = piece == 0 ? line.size() + 1 : piece;
        for (std::size_t at = 0; at < line.size(); at += step) parser.feed(line.substr(at, step));
        parser.line_end();
      }
    });
    for (const Language& language : table.entries) {
      outcome.languages.push_back(
          {language.name(), language.comment_start(), language.comment_end(), language.pattern()});
      outcome.markers.push_back(language.line_marker());
    }
    return outcome;
  }
};

TEST_F(IniLine, StringsDecodeTheirEscapes) {
  struct Case {
    std::string strings;  // after the keyword and a blank
    std::vector<std::string> texts;
  } const cases[] = {
      {R"("" "" "" "")", {"", "", "", ""}},
      {R"("a\"b" "a\\b" "\n\t" ".*\\.c")", {"a\"b", "a\\b", "nt", ".*\\.c"}},
      {R"("a""b""c""d")", {"a", "b", "c", "d"}},  // strings may follow one another directly
      {R"("x;y" "#" "" "z" "fifth" junk)", {"x;y", "#", "", "z"}},
      {"\"\\\"\"\t\"\\ \"\v\"e\"\f\"\\\\\"\r", {"\"", " ", "e", "\\"}},
  };
  for (const auto& c : cases) {
    const Outcome got = parsed({"language_create " + c.strings});
    ASSERT_EQ(got.languages.size(), 1u) << c.strings;
    EXPECT_EQ(got.languages[0], c.texts) << c.strings;
    EXPECT_FALSE(got.message) << c.strings;
  }
}

TEST_F(IniLine, FieldsHoldAtMost500DecodedCharacters) {
  const std::string longest(500, 'y');
  std::string escaped;  // 1000 bytes of the line, 500 characters
  for (int i = 0; i < 500; ++i) escaped += "\\\"";
  Outcome got = parsed({definition(longest, escaped, longest, escaped)});
  ASSERT_EQ(got.languages.size(), 1u);
  EXPECT_EQ(got.languages[0], (std::vector<std::string>{longest, std::string(500, '"'), longest,
                                                        std::string(500, '"')}));
  const char* const messages[] = {
      "bad language name in initalisation file",
      "bad reserved Cmt.Start in initalisation file",
      "bad reserved Cmt.End in initalisation file",
      "bad regular expression in initalisation file",
  };
  for (std::size_t field = 0; field < 4; ++field) {
    std::vector<std::string> texts(4, "x");
    texts[field] = field % 2 == 0 ? longest + "y" : escaped + "\\\"";
    got = parsed(
        {definition("ok", "#", "", "x"), definition(texts[0], texts[1], texts[2], texts[3])});
    EXPECT_EQ(got.message, messages[field]) << field;
    EXPECT_EQ(got.languages.size(), 1u) << field;  // what came before stays
  }
}

TEST_F(IniLine, UnendedStringsAreMalformed) {
  struct Case {
    std::string line;
    std::string message;
  } const cases[] = {
      {"language_create \"abc\\", "bad language name in initalisation file"},
      {"language_create \"a\" \"abc\\\"", "bad reserved Cmt.Start in initalisation file"},
      {"language_create \"a\" \"b\" \"c", "bad reserved Cmt.End in initalisation file"},
      {"language_create \"a\" \"b\" \"c\"  ", "bad regular expression in initalisation file"},
      {"language_create \"a\" \"b\" \"c\" \"d\\", "bad regular expression in initalisation file"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed({c.line}).message, c.message) << c.line;
}

// Lines stream past in pieces of whatever size the reader gives: every way
// of cutting them must read as the whole lines do.
TEST_F(IniLine, PiecesReadAsWholeLines) {
  const std::vector<std::vector<std::string>> files = {
      {definition("c", "/*@@", "*/", ".*\\\\.c"), "  \t" + definition("q\\\"", "#", "", "x"),
       "language_created \"a\" \"b\" \"c\" \"d\"", "language_create", "; comment",
       definition("", "", "", "") + " trailing \"junk\"",
       definition("m", "#", "", "m") + " \"#line %d \\\"%s\\\"\" rest",
       definition("m", "#", "", "m") + " \"%d %q\"", definition("m", "#", "", "m") + " \"%d",
       std::string("language_create \"a\" \"b\0\" \"c\" \"d\"", 32),
       definition("last", "#", "", "l")},
      {definition("one", "#", "", "1"), "language_create \"a\" \"b\" \"c"},
      {definition("one", "#", "", "1"), "language_create \"a\" \"b\\",
       definition("two", "", "", "")},
      {"language_create \"" + std::string(499, 'n') + "\" \"" + std::string(500, 's') +
       "\" \"\" \"p\""},
  };
  for (const auto& lines : files) {
    const Outcome whole = parsed(lines);
    for (std::size_t piece = 1; piece <= 40; ++piece) {
      EXPECT_EQ(parsed(lines, piece), whole) << lines[0] << " in pieces of " << piece;
    }
  }
}

// The text of a line ends at its first NUL byte, in whichever piece it
// comes; the rest of the line is passed over, quotes and all.
TEST_F(IniLine, ANulEndsTheText) {
  struct Case {
    std::vector<std::string> pieces;
    std::optional<std::string> message;
    std::size_t languages;
  } const cases[] = {
      {{"language_create \"a\" \"b\" \"c\" \"d", std::string("\0\"", 2)},
       "bad regular expression in initalisation file",
       0},
      {{std::string("language_create \"a\" \"b\" \"c\" \"d\"\0", 32), "\"more\" \\"},
       std::nullopt,
       1},
      {{std::string("\0", 1), definition("a", "b", "c", "d")}, std::nullopt, 0},
      {{std::string("language_crea\0te \"a\" \"b\" \"c\" \"d\"", 32)}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    IniLineParser parser(table);
    const auto message = fatal_message([&] {
      for (const std::string& piece : c.pieces) parser.feed(piece);
      parser.line_end();
    });
    EXPECT_EQ(message, c.message) << c.pieces[0];
    EXPECT_EQ(table.entries.size(), c.languages) << c.pieces[0];
    table = LanguageTable{};
  }
}

// A line of any length costs nothing more: its blanks and its rest are read
// past, piece by piece.
TEST_F(IniLine, LongRunsOfBlanksAndJunkArePassedOver) {
  const std::string blanks(1 << 20, ' ');
  const std::string junk(1 << 20, 'j');
  const Outcome got = parsed({blanks + "language_create" + blanks + "\"a\"" + blanks + "\"b\"" +
                                  blanks + "\"c\"" + blanks + "\"d\"" + junk,
                              junk + definition("x", "y", "z", "w"), definition("n", "#", "", "n")},
                             4096);
  EXPECT_EQ(got.languages,
            (std::vector<std::vector<std::string>>{{"a", "b", "c", "d"}, {"n", "#", "", "n"}}));
  EXPECT_FALSE(got.message);
}

// A fifth string, read whole and holding no % sequence but %d, %s and %%,
// is the language's line marker template; anything else after the fourth
// string is ignored as it always was, and is never an error.
TEST_F(IniLine, AFifthStringIsTheLineMarkerTemplate) {
  struct Case {
    std::string after;  // what follows the fourth string
    std::string marker;
  } const cases[] = {
      {R"( "#line %d \"%s\"")", "#line %d \"%s\""},
      {R"("//line %s:%d" "sixth" junk)", "//line %s:%d"},
      {R"(   "100%% %d")", "100%% %d"},
      {R"( "no directive")", "no directive"},
      {R"( "")", ""},
      {R"( "%d %i")", ""},                         // another % sequence
      {R"( "%d %")", ""},                          // a % that ends the string
      {R"( "#line %d)", ""},                       // never closed
      {R"( "#line %d\)", ""},                      // a backslash at the very end
      {R"( x "#line %d")", ""},                    // no string next
      {" \"" + std::string(501, 'm') + "\"", ""},  // longer than a field
  };
  for (const Case& c : cases) {
    const Outcome got = parsed({definition("a", "#", "", "x") + c.after});
    EXPECT_FALSE(got.message) << c.after;
    ASSERT_EQ(got.languages.size(), 1u) << c.after;
    EXPECT_EQ(got.languages[0], (std::vector<std::string>{"a", "#", "", "x"})) << c.after;
    EXPECT_EQ(got.markers[0], c.marker) << c.after;
  }
}

// Given the file's name, a malformed definition is told at its line.
TEST_F(IniLine, MessagesNameTheFileAndLine) {
  IniLineParser parser(table, "my.ini");
  for (const std::string line : {"; comment", "", "language_create \"a\" \"b\" \"c\" \"d\""}) {
    parser.feed(line);
    parser.line_end();
  }
  parser.feed("language_create \"a\" \"b");
  EXPECT_EQ(fatal_message([&] { parser.line_end(); }),
            "my.ini:4: bad reserved Cmt.Start in initalisation file");
}

}  // namespace
