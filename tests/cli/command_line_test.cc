/*
 * Checks how command_line_parse turns an argument list into options, inputs and a request, or into
 * no result on a usage error. Each test owns its words as strings, parse passes pointers to them,
 * and inputs_of copies the inputs out for comparison. The words must outlive the checks, and one
 * result is checked before the next parse.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses `words` as the arguments after the program name.
std::optional<CommandLine> parse(std::vector<std::string>& words) {
  // Static, so the array outlives this call and a result that still points into it can be read.
  // The next call refills it.
  static std::vector<char*> pointers;
  pointers.clear();
  for (auto& word : words) pointers.push_back(word.data());
  return command_line_parse(pointers);
}

std::vector<std::string> inputs_of(const CommandLine& line) {
  return {line.inputs.begin(), line.inputs.end()};
}

TEST(CommandLine, FlagsAndValues) {
  std::vector<std::string> words = {"-f", "-F", "-v",     "-V", "-l", "-L",
                                    "-r", "-i", "-x.ini", "-d", "c",  "a.c"};
  const auto line = parse(words);
  ASSERT_TRUE(line);
  const FlattenOptions& o = line->options;
  EXPECT_EQ(o.show_open_folds, 1);
  EXPECT_EQ(o.show_all_folds, 1);
  EXPECT_EQ(o.show_open_virtual_folds, 1);
  EXPECT_EQ(o.show_all_virtual_folds, 1);
  EXPECT_EQ(o.no_fold_lines, 1);
  EXPECT_EQ(o.line_markers, 1);
  // Neither -a nor -A was given, so colour keeps its default and colour_auto below stays true.
  EXPECT_EQ(o.colour, 0);
  EXPECT_TRUE(line->list_languages);
  EXPECT_TRUE(line->colour_auto);
  EXPECT_STREQ(o.ini_file_name, "-x.ini");  // a value may begin with '-'
  EXPECT_STREQ(o.default_language, "c");
  EXPECT_EQ(inputs_of(*line), std::vector<std::string>{"a.c"});
}

TEST(CommandLine, DefaultsWithOneInput) {
  std::vector<std::string> words = {"a.c"};
  const auto line = parse(words);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->options.show_open_folds, 0);
  EXPECT_EQ(line->options.line_markers, 0);
  EXPECT_EQ(line->options.ini_file_name, nullptr);
  EXPECT_STREQ(line->options.default_language, "top");
  EXPECT_FALSE(line->list_languages);
  EXPECT_TRUE(line->colour_auto);
}

TEST(CommandLine, ColourLastOfAAndAWins) {
  std::vector<std::string> on = {"-A", "-a"};
  std::vector<std::string> off = {"-a", "-A"};
  const auto line_on = parse(on);
  ASSERT_TRUE(line_on);
  EXPECT_EQ(line_on->options.colour, 1);
  EXPECT_FALSE(line_on->colour_auto);
  const auto line_off = parse(off);
  ASSERT_TRUE(line_off);
  EXPECT_EQ(line_off->options.colour, 0);
  // Colour 0 is also the default, so only this shows that -A was taken as an explicit choice.
  EXPECT_FALSE(line_off->colour_auto);
}

TEST(CommandLine, OnlyTheSecondCharacterCounts) {
  // Read as -f alone: the v is ignored, not taken as a second flag.
  std::vector<std::string> fv = {"-fv", "a"};
  auto line = parse(fv);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->options.show_open_folds, 1);
  EXPECT_EQ(line->options.show_open_virtual_folds, 0);

  // Read as -i with "foo" dropped. The value is the next word, "a", which leaves no inputs.
  std::vector<std::string> ifoo = {"-ifoo", "a"};
  line = parse(ifoo);
  ASSERT_TRUE(line);
  EXPECT_STREQ(line->options.ini_file_name, "a");
  EXPECT_TRUE(line->inputs.empty());
}

// A word that begins with "--" ends the options and is dropped, whatever follows the dashes. A
// lone "-" or a plain word ends them too but stays as the first input.
TEST(CommandLine, EndOfOptions) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> inputs;
  } cases[] = {
      {{"--", "-f"}, {"-f"}},
      {{"--word", "a"}, {"a"}},
      {{"-", "-f"}, {"-", "-f"}},  // "-" is an input and ends the options
      {{"a", "-f", "-"}, {"a", "-f", "-"}},
      {{"-f"}, {}},
      {{"-d", "x", "-i", "y", "-d", "z"}, {}},
  };
  for (auto& c : cases) {
    const auto line = parse(c.words);
    ASSERT_TRUE(line) << c.words[0];
    EXPECT_EQ(inputs_of(*line), c.inputs) << c.words[0];
  }
  // A repeated option overwrites the earlier value.
  std::vector<std::string> repeated = {"-d", "x", "-d", "z"};
  EXPECT_STREQ(parse(repeated)->options.default_language, "z");
}

// Anywhere else, or with more letters, these words count as any "--" word: in "-f --help a" the
// --help just ends the options, and "a" is the input.
TEST(CommandLine, HelpAndVersionOnlyAsTheExactFirstWord) {
  struct Case {
    std::vector<std::string> words;
    CommandRequest request;
    std::vector<std::string> inputs;  // of a run
  } cases[] = {
      {{"--help"}, CommandRequest::help, {}},
      {{"--version", "-x"}, CommandRequest::version, {}},
      {{"--helpme", "a"}, CommandRequest::run, {"a"}},
      {{"--versions", "a"}, CommandRequest::run, {"a"}},
      {{"-f", "--help", "a"}, CommandRequest::run, {"a"}},
      {{"--", "--version"}, CommandRequest::run, {"--version"}},
  };
  for (auto& c : cases) {
    const auto line = parse(c.words);
    ASSERT_TRUE(line) << c.words[0];
    EXPECT_EQ(line->request, c.request) << c.words[0];
    if (c.request == CommandRequest::run) {
      EXPECT_EQ(inputs_of(*line), c.inputs) << c.words[0];
    }
  }
}

TEST(CommandLine, UsageErrors) {
  // An empty command line is an error, though "-f" without an input parses. The others have an
  // unknown flag or lack the value after -i or -d.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-x"}, {"-f", "-q", "a"}, {"-i"}, {"-f", "-d"}, {"-K"},
  };
  // Copies each case, since parse needs strings it may take writable pointers to.
  for (auto words : cases) EXPECT_FALSE(parse(words)) << words.size();
}

}  // namespace
