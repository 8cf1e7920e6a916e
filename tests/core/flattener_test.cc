#include "core/flattener.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/file_ptr.h"
#include "core/output.h"
#include "files/files.h"
#include "languages/ini_file.h"
#include "tests/support/scratch.h"

namespace {

TEST(TitleWordCopy, FirstWordWithQuotes) {
  struct Case {
    std::string title;
    std::string word;
    bool ended_by_blank;
  } cases[] = {
      {"inc/defs.h the definitions", "inc/defs.h", true},
      {"  \t lead.h", "lead.h", false},
      {"tab\tafter", "tab", true},
      {"my' file.c rest", "my file.c", true},
      {"a''b", "a'b", false},
      {"q'\tt x", "q\tt", true},
      {"trailing'", "trailing'", false},
      {"", "", false},
      {"   ", "", false},
      {"$(HOME)/x.c", "$(HOME)/x.c", false},
  };
  for (const auto& c : cases) {
    std::array<char, title_limit + 1> word;
    word.fill('#');
    EXPECT_EQ(title_word_copy(c.title.c_str(), word), c.ended_by_blank) << c.title;
    EXPECT_EQ(std::string(word.data()), c.word) << c.title;
  }
}

TEST(TitleWordCopy, LongestTitleFits) {
  const std::string title(title_limit, 'w');
  std::array<char, title_limit + 1> word;
  title_word_copy(title.c_str(), word);
  EXPECT_EQ(std::string(word.data()), title);
}

}  // namespace

namespace {

// Flattens files of a scratch directory into a string, through an output of
// a chosen capacity, with languages whose reserved comments start "#": top,
// the default, with line markers "@ name line", and plain for "*.nt" files,
// without; and one whose reserved comments start "//@@#", for "*.long" files.
class Flattening : public ::testing::Test {
 protected:
  Flattening() {
    language_line_parse(table_, "language_create \"top\" \"#\" \"\" \"\" \"@ %s %d\"");
    language_line_parse(table_, "language_create \"plain\" \"#\" \"\" \".*\\\\.nt\"");
    language_line_parse(table_, "language_create \"long\" \"//@@#\" \"\" \".*\\\\.long\"");
    options.show_open_folds = 1;
    options.show_open_virtual_folds = 1;
  }

  void write(const std::string& name, const std::string& text) { file_write(dir / name, text); }

  // The text written and the message the flattening ended with, if any.
  std::pair<std::string, std::optional<std::string>> flatten(
      const std::string& name, std::size_t capacity = Output::default_capacity,
      std::size_t fail_after = SIZE_MAX, std::size_t language = 0) {
    std::string text;
    Output output(
        [&](std::string_view block) {
          if (text.size() + block.size() > fail_after) fatal("can't write output");
          text.append(block);
        },
        capacity);
    const std::string path = dir / name;
    const FilePtr stream(std::fopen(path.c_str(), "rb"));
    EXPECT_TRUE(stream) << path;
    std::optional<std::string> message = fatal_message([&] {
      FlattenRun run{options, output, table_};
      run.block_size = block_size;
      file_flatten(run, path.c_str(), stream.get(), 0, table_.entries[language]);
      output.flush();
    });
    if (message) static_cast<void>(fatal_message([&] { output.flush(); }));
    return {text, message};
  }

  static int open_descriptors() {
    int count = 0;
#if defined(_WIN32)
    // The C library's descriptors that still have a handle.
    for (int descriptor = 0; descriptor < 2048; ++descriptor)
      if (_get_osfhandle(descriptor) != -1) ++count;
#else
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      ++count;
#endif
    return count;
  }

  ScratchDirectory dir{"flattener_test"};
  FlattenOptions options;
  std::size_t block_size = LineReader::default_block_size;  // of every file's reader

 private:
  LanguageTable table_;
};

// Every block boundary of a tiny output buffer falls somewhere inside the
// indentation, a line or a fold line; the text must not change.
TEST_F(Flattening, OutputCapacityDoesNotChangeTheText) {
  std::string inner;
  for (int i = 0; i < 40; ++i) inner += "line " + std::to_string(i) + std::string(i, 'x') + "\n";
  write("n.txt", "#Sdeep:700\n" + inner + "#E\n");
  write("top.txt", "head\n#Sfold:12\n" + inner + "#Vn.txt:3\n#E\ntail");
  const auto whole = flatten("top.txt");
  ASSERT_FALSE(whole.second);
  EXPECT_NE(whole.first.find("{{{ fold\n"), std::string::npos);
  // The fold end is indented like its fold: 12 columns are a tab and 4 blanks.
  EXPECT_TRUE(whole.first.ends_with("<<< " + dir.path() + "/top.txt\n\t    }}}\ntail\n"))
      << whole.first;
  for (const std::size_t capacity : {1u, 2u, 7u, 64u, 513u, 4096u}) {
    EXPECT_EQ(flatten("top.txt", capacity), whole) << capacity;
  }
}

// Lines longer than the reader's block come in pieces: a plain line keeps
// its one indentation and its bytes, a fold's long title is cut and its
// indentation still read, the lines after a virtual fold follow the nested
// file, and a last line without a newline gets one.
TEST_F(Flattening, LongLinesPassInPieces) {
  const std::string huge(300'000, 'h');
  const std::string title(200'000, 't');
  write("n.txt", "nested\n" + huge);
  const std::string nul("\0in\r", 4);
  write("top.txt", "top " + huge + "\n#S" + title + ":9\n" + huge + "\n" + nul + "\n#Vn.txt:3\n" +
                       huge + "\n#s" + title + ":2\n" + huge + "\n#E\n#E\n#X" + huge);
  const std::string cut(title_limit, 't');
  const std::string expected = "top " + huge + "\n\t {{{ " + cut + "\n\t " + huge + "\n\t " + nul +
                               "\n   >>> n.txt\n   nested\n   " + huge + "\n   <<< " + dir.path() +
                               "/top.txt\n\t " + huge + "\n  ... " + cut + "\n\t }}}\n";
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{7}, std::size_t{513},
                                     std::size_t{4096}, Output::default_capacity}) {
    const auto result = flatten("top.txt", capacity);
    EXPECT_EQ(result.second, dir.path() + "/top.txt:11: bad reserved comment") << capacity;
    EXPECT_TRUE(result.first == expected) << capacity << ": " << result.first.size() << " bytes";
  }
}

// In a chain of nested files deeper than the files that keep their blocks,
// each file goes on after its virtual fold with the bytes that followed it,
// whether it kept its block or gave it back.
TEST_F(Flattening, EveryLevelOfAChainGoesOnAfterItsVirtualFold) {
  constexpr int depth = 7;
  std::string expected;
  for (int level = 0; level <= depth; ++level) {
    const std::string name = "f" + std::to_string(level) + ".txt";
    const std::string indent(static_cast<std::size_t>(level), ' ');
    if (level == depth) {
      write(name, "last\n");
      expected += indent + "last\n";
      break;
    }
    const std::string next = "f" + std::to_string(level + 1) + ".txt";
    write(name,
          "a" + std::to_string(level) + "\n#V" + next + ":1\nb" + std::to_string(level) + "\n");
    expected += indent + "a" + std::to_string(level) + "\n" + indent + " >>> " + next + "\n";
  }
  for (int level = depth - 1; level >= 0; --level) {
    const std::string indent(static_cast<std::size_t>(level), ' ');
    // The input is named as given; a nested file by its normalised name.
    const std::string path = dir / ("f" + std::to_string(level) + ".txt");
    const std::string name = level == 0 ? path : std::string(filename_normalise(path.c_str()));
    expected += indent + " <<< " + name + "\n" + indent + "b" + std::to_string(level) + "\n";
  }
  const auto result = flatten("f0.txt");
  EXPECT_FALSE(result.second);
  EXPECT_EQ(result.first, expected);
}

// A failed write stops the flattening at once: what was delivered before is
// a prefix of the whole text, the error is the write's, and every nested
// file is closed again.
TEST_F(Flattening, AFailedWriteEndsTheFlatteningAndClosesNestedFiles) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "some text of the nested file " + std::to_string(i) + "\n";
  write("c.txt", lines);
  write("b.txt", "#Vc.txt:2\n" + lines);
  write("a.txt", "#Vb.txt:2\n" + lines);
  const auto whole = flatten("a.txt", 256);
  ASSERT_FALSE(whole.second);
  const int before = open_descriptors();
  for (const std::size_t fail_after : {0u, 300u, 9000u, 20000u}) {
    const auto cut = flatten("a.txt", 256, fail_after);
    EXPECT_EQ(cut.second, "can't write output") << fail_after;
    EXPECT_TRUE(whole.first.starts_with(cut.first)) << fail_after;
    EXPECT_EQ(open_descriptors(), before) << fail_after;
  }
}

// Errors in a nested file end the flattening with the nested file's own
// message, after everything before it was written, and close it.
TEST_F(Flattening, ErrorsInNestedFiles) {
  struct Case {
    std::string nested;
    std::string message;
  } const cases[] = {
      {"x\n#Sopen:0\ny\n", "2: corrupt folded file, too many 'start folds'"},
      {"x\n#E\n", "2: corrupt folded file, too many 'end folds'"},
      {"x\n#\n", "2: bad reserved comment"},
      {"x\n#Q\n", "2: bad reserved comment"},
  };
  const std::string nested_name = filename_normalise((dir / "n.txt").c_str());
  const int before = open_descriptors();
  for (const Case& c : cases) {
    write("n.txt", c.nested);
    // The fold around the virtual fold belongs to the including file: the
    // nested file may not close it.
    write("top.txt", "first\n#Souter:0\n#Vn.txt:0\n#E\n");
    const auto result = flatten("top.txt");
    EXPECT_EQ(result.second, nested_name + ":" + c.message) << c.nested;
    EXPECT_TRUE(result.first.starts_with("first\n{{{ outer\n>>> n.txt\nx\n")) << result.first;
    EXPECT_EQ(open_descriptors(), before) << c.nested;
  }
}

// What the display rules say of one line the flattening may write.
struct LineRule {
  std::string text;  // the line without its indentation
  int count;         // how often it must be written
  std::string rule;  // the rule that says so
};

// Walks folded `lines` by the display rules, adding what each fold line,
// plain line and nested file must give under `options`.
// Lines inside a hidden fold, fold lines included, must not be written at
// all; a virtual fold's nested file is walked where it is expanded, and
// named in `opened`.
void rules_add(const std::vector<std::string>& lines, const FlattenOptions& options,
               const std::map<std::string, std::vector<std::string>>& files,
               const std::string& name, std::vector<LineRule>& rules,
               std::set<std::string>& opened) {
  struct Fold {
    std::string title;
    bool visible;  // itself written: everything around it shown
    bool shown;
  };
  std::vector<Fold> folds;
  const auto visible = [&] {
    return folds.empty() || (folds.back().visible && folds.back().shown);
  };
  const bool fold_lines = options.no_fold_lines == 0;
  const auto where = [&] {
    return folds.empty() ? "at the top level of " + name
                         : "inside '" + folds.back().title + "', which is " +
                               (visible() ? "shown" : "hidden or inside a hidden fold");
  };
  const auto fold_line = [&](const std::string& text, bool wanted, const std::string& rule) {
    const bool written = wanted && visible() && fold_lines;
    rules.push_back({text, written ? 1 : 0,
                     !visible() ? "no fold line is written inside a hidden fold (" + where() + ")"
                     : !fold_lines ? "-l writes no fold line"
                                   : rule});
  };
  for (const std::string& line : lines) {
    if (line.size() < 2 || line[0] != '#') {
      rules.push_back({line, visible() ? 1 : 0,
                       visible() ? "a plain line outside hidden folds is written (" + where() + ")"
                                 : "nothing inside a hidden fold is written (" + where() + ")"});
      continue;
    }
    const char kind = line[1];
    if (kind == 'E') {
      const Fold fold = folds.back();
      folds.pop_back();
      rules.push_back({"}}} of " + fold.title, fold.visible && fold.shown && fold_lines ? 1 : 0,
                       "a closing line is written for each written fold whose contents are shown"});
      continue;
    }
    const std::string title = line.substr(2, line.find(':') - 2);
    if (kind == 'S' || kind == 's') {
      const bool shown = (kind == 'S' && options.show_open_folds) || options.show_all_folds;
      fold_line("{{{ " + title, shown, "a fold's contents are shown when S with -f, or with -F");
      fold_line("... " + title, !shown, "a fold whose contents are hidden gets a '... ' line");
      folds.push_back({title, visible(), shown});
      continue;
    }
    const bool expanded =
        (kind == 'V' && options.show_open_virtual_folds) || options.show_all_virtual_folds;
    const std::string word = title.substr(0, title.find(' '));
    fold_line(">>> " + title, expanded, "a virtual fold is expanded when V with -v, or with -V");
    fold_line("<<< " + name + " after " + word, expanded,
              "an expanded virtual fold is closed by a '<<< ' line naming the including file");
    fold_line("::: " + title, !expanded, "a virtual fold that is not expanded gets a '::: ' line");
    if (expanded && visible()) {
      opened.insert(word);
      rules_add(files.at(word), options, files, word, rules, opened);
    }
  }
}

std::string options_text(const FlattenOptions& options) {
  std::string text;
  if (options.show_open_folds) text += " -f";
  if (options.show_all_folds) text += " -F";
  if (options.show_open_virtual_folds) text += " -v";
  if (options.show_all_virtual_folds) text += " -V";
  if (options.no_fold_lines) text += " -l";
  return text.empty() ? "no options" : text.substr(1);
}

// The option set numbered `set`: bits 0-4 are -f, -F, -v, -V and -l, bit 5
// colour.
FlattenOptions options_of(int set) {
  FlattenOptions options;
  options.show_open_folds = set & 1;
  options.show_all_folds = (set >> 1) & 1;
  options.show_open_virtual_folds = (set >> 2) & 1;
  options.show_all_virtual_folds = (set >> 3) & 1;
  options.no_fold_lines = (set >> 4) & 1;
  options.colour = (set >> 5) & 1;
  options.line_markers = (set >> 6) & 1;
  return options;
}

// Under every option set, each line is written or left out as the display
// rules say: above all, nothing inside a hidden fold is written, neither its
// text nor a fold line, not even of a fold inside it whose contents would be
// shown, and no nested file of a virtual fold inside it is opened.
TEST_F(Flattening, DisplayRulesUnderEveryOptionSet) {
  const std::map<std::string, std::vector<std::string>> files = {
      {"top.txt",
       {"top line",
        "#Sopen:1",
        "in open",
        "#Sopen in open:2",
        "in open in open",
        "#E",
        "#sclosed in open:3",
        "in closed in open",
        "#Sopen in closed:4",
        "in open in closed",
        "#Vh.txt in open in closed:5",
        "#sclosed in open in closed:5",
        "in closed in open in closed",
        "#E",
        "#E",
        "#sclosed in closed:6",
        "in closed in closed",
        "#E",
        "#vh.txt closed in closed:6",
        "#E",
        "#Vn.txt open in open:7",
        "#vn.txt closed in open:8",
        "#E",
        "#sclosed:1",
        "in closed",
        "#Sopen in closed at top:2",
        "in open in closed at top",
        "#E",
        "#Vh.txt in closed:3",
        "#E",
        "#vn.txt closed at top:1",
        "tail"}},
      {"h.txt", {"line of a file named only inside hidden folds"}},
      {"n.txt",
       {"nested line", "#Snested open:1", "in nested open", "#snested closed:2", "in nested closed",
        "#E", "#E"}},
  };
  const auto file_text = [&](const std::string& name) {
    std::string text;
    for (const std::string& line : files.at(name)) text += line + "\n";
    return text;
  };
  write("top.txt", file_text("top.txt"));
  write("n.txt", file_text("n.txt"));
  for (int set = 0; set < 32; ++set) {
    options = options_of(set);
    SCOPED_TRACE(options_text(options));
    std::vector<LineRule> rules;
    std::set<std::string> opened;
    rules_add(files.at("top.txt"), options, files, "top.txt", rules, opened);
    // h.txt exists only where the rules open it: where it is opened anyway,
    // the run ends.
    std::filesystem::remove(dir / "h.txt");
    if (opened.contains("h.txt")) write("h.txt", file_text("h.txt"));
    // Blocks that cut the reserved comments leave them to the decoder, which
    // the rest of a line in the block reads in one pass: both ways alike.
    block_size = 5;
    const auto cut = flatten("top.txt");
    block_size = LineReader::default_block_size;
    const auto [output, message] = flatten("top.txt");
    EXPECT_FALSE(message) << "a virtual fold inside a hidden fold is never opened: " << *message;
    EXPECT_EQ(cut.first, output) << "blocks of 5";
    EXPECT_EQ(cut.second, message) << "blocks of 5";

    // Each written line, without its indentation; a closing line counts
    // for the fold that the lines before it opened, a '<<< ' line for the
    // virtual fold.
    std::map<std::string, int> written;
    std::vector<std::string> open;
    std::vector<std::string> expanded;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      line.erase(0, line.find_first_not_of(" \t"));
      if (line.starts_with("{{{ ")) open.push_back(line.substr(4));
      if (line.starts_with(">>> ")) expanded.push_back(line.substr(4, line.find(' ', 4) - 4));
      if (line == "}}}" && !open.empty()) {
        line += " of " + open.back();
        open.pop_back();
      }
      if (line.starts_with("<<< ") && !expanded.empty()) {
        const std::string& including = line.substr(4);
        line = "<<< " + including.substr(including.rfind('/') + 1) + " after " + expanded.back();
        expanded.pop_back();
      }
      ++written[line];
    }
    // A line that stands in several places (a nested file's, expanded
    // twice) is written as often as all its places say.
    std::map<std::string, LineRule> expected;
    for (const LineRule& rule : rules) {
      const auto [at, first] = expected.try_emplace(rule.text, rule);
      if (first) continue;
      at->second.count += rule.count;
      if (at->second.rule.find(rule.rule) == std::string::npos) at->second.rule += "; " + rule.rule;
    }
    for (const auto& [text, rule] : expected) {
      EXPECT_EQ(written[text], rule.count) << "'" << text << "': " << rule.rule;
      written.erase(text);
    }
    for (const auto& [line, count] : written)
      ADD_FAILURE() << "'" << line << "' written " << count << " times, and no rule writes it";
  }
}

std::string crlf_made(const std::string& text) {
  std::string made;
  for (const char c : text) made += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return made;
}

// A file of CR LF lines comes out as the same file of LF lines does, with
// every LF a CR LF, fold lines and -L's markers included: under every option
// set, and with the reader's blocks cut anywhere, between a CR and its LF
// too. A marker ends as the line it names, which it sees whole when the line
// fits in a block.
TEST_F(Flattening, CrLfFilesComeOutInCrLfUnderEveryOptionSet) {
  const std::string top =
      "top line\n#Sopen:2\nin open\n#sclosed:4\nin closed\n#E end of closed\n"
      "#Vn.txt:3\n#vn.txt closed:1\n#e\n#Vn.txt\n#Sa\rb:1\n#E\n#sescape at the end\\65\n#E\n" +
      std::string("#Sab\0cd:5\n#E\n", 13) + "tail\n";
  const std::string nested = "nested\n#Sin nested:1\ndeep\n#E\n";
  for (int set = 0; set < 128; ++set) {
    options = options_of(set);
    SCOPED_TRACE(options_text(options) + (options.colour ? " with colour" : "") +
                 (options.line_markers ? " with -L" : ""));
    write("top.txt", top);
    write("n.txt", nested);
    block_size = LineReader::default_block_size;
    const auto lf = flatten("top.txt");
    ASSERT_FALSE(lf.second) << *lf.second;
    write("top.txt", crlf_made(top));
    write("n.txt", crlf_made(nested));
    const auto expected = std::make_pair(crlf_made(lf.first), lf.second);
    EXPECT_EQ(flatten("top.txt"), expected);
    // Two bytes hold the reserved comment start and kind letter; the longest
    // line and its CR LF, every line a marker may name.
    for (block_size = options.line_markers ? 24 : 2; block_size <= top.size() + 8; ++block_size) {
      EXPECT_EQ(flatten("top.txt"), expected) << "blocks of " << block_size;
    }
  }
}

// Each fold line ends as the line it stands for: '}}}' as its fold end's,
// '<<< ' as its virtual fold's, whatever the nested file's lines end in. A
// last line without a newline gets a LF, and its CR stays where it is.
TEST_F(Flattening, FoldLinesEndAsTheirReservedComments) {
  write("lf.txt", "#Sq:0\nlf\n#E\n");
  write("crlf.txt", "crlf\r\n");
  const std::string back = "<<< " + dir.path() + "/top.txt";
  struct Case {
    std::string top;
    std::string out;
  } const cases[] = {
      {"#Sa:0\r\nx\n#sb\ny\r\n#E\r\n#Vlf.txt\r\n#Vcrlf.txt\n#vc\r\n#E\n",
       "{{{ a\r\nx\n... b\n>>> lf.txt\r\n{{{ q\nlf\n}}}\n" + back + "\r\n>>> crlf.txt\ncrlf\r\n" +
           back + "\n::: c\r\n}}}\n"},
      {"#Sa\r\nx\r\n#E\r", "{{{ a\r\nx\r\n}}}\n"},
      {"#vt\r", "::: t\r\n"},
      {"#Vcrlf.txt\r", std::string()},
      {"#Sa\r\r\n#E\n", "{{{ a\r\r\n}}}\n"},
      {"#Sa\rb\r\n#e\rx\r\n", "{{{ a\rb\r\n}}}\r\n"},
  };
  for (const Case& c : cases) {
    write("top.txt", c.top);
    for (block_size = 2; block_size <= c.top.size() + 1; ++block_size) {
      const auto result = flatten("top.txt");
      if (c.out.empty()) {
        // The CR is the name's, as it was before: no file has that name.
        EXPECT_EQ(result.second, dir.path() + "/top.txt:1: can't construct nested filename")
            << c.top;
        continue;
      }
      EXPECT_FALSE(result.second) << c.top << ": " << *result.second;
      EXPECT_EQ(result.first, c.out) << c.top << ", blocks of " << block_size;
    }
  }
}

// Fold lines taken whole from the block read as the decoder reads them when
// blocks of two bytes cut every reserved comment: titles short and long,
// with escapes anywhere, codes 0 and 256 that cut them, numbers of no
// digit to three, without a ':' before the line's end, CR LF lines, and the
// block's end anywhere in them. A longer comment start, compared as words,
// finds the same lines, and near misses stay plain lines.
TEST_F(Flattening, FoldLinesInOneStepReadAsTheDecoderDoes) {
  const std::string lines[] = {
      "top line",
      "#Sa title of sixteen:2",
      "in open",
      "#sclosed with a title longer than thirty-two bytes:12*/",
      "in closed",
      "#E",
      "#Sescape\\58;inside and a long tail after it:7 rest",
      "#Sescapes \\65;\\66; at the very end of the title\\67;:3\r",
      "//@@ near miss",
      "x/@@#near miss",
      "//@@",
      "//@#",
      "#E\r",
      "#S" + std::string(60, 't') + ":123",
      "deep",
      "#E",
      "#Sno digits:",
      "#e",
      "#Sno colon, the line ends the title",
      "plain: with a colon:4",
      "#E",
      "#Scut\\0;here:5",
      "#E",
      "#Scut by a code of 256\\256;here:5",
      "#E",
      "#E",
      "#E",
      "tail",
  };
  std::string hash;
  std::string slashes;
  for (const std::string& line : lines) {
    hash += line + "\n";
    slashes += (line.starts_with("#") ? "//@@#" + line.substr(1) : line) + "\n";
  }
  for (const int set : {0, 1, 2, 16, 18, 32, 34}) {
    options = options_of(set);
    SCOPED_TRACE(options_text(options) + (options.colour ? " with colour" : ""));
    write("top.txt", hash);
    block_size = 2;
    const auto decoded = flatten("top.txt");
    ASSERT_FALSE(decoded.second) << *decoded.second;
    for (block_size = 3; block_size <= hash.size() + 1; ++block_size) {
      EXPECT_EQ(flatten("top.txt"), decoded) << "blocks of " << block_size;
    }
    write("top.txt", slashes);
    // The comment start and kind letter fit in a block.
    for (block_size = 6; block_size <= slashes.size() + 1; ++block_size) {
      EXPECT_EQ(flatten("top.txt", Output::default_capacity, SIZE_MAX, 2), decoded)
          << "//@@#, blocks of " << block_size;
    }
  }
}

// Folds nested deeper than the room the open folds start with: each fold
// end writes the indentation of the fold it closes and brings back the one
// of the fold around it, read in one step or by the decoder.
TEST_F(Flattening, DeepFoldsCloseToTheirOwnIndentation) {
  const auto indentation = [](int columns) {
    const int tabs = columns > 0 ? (columns - 1) / 8 : 0;
    return std::string(static_cast<std::size_t>(tabs), '\t') +
           std::string(static_cast<std::size_t>(columns - tabs * 8), ' ');
  };
  constexpr int depth = 70;
  std::string top;
  std::string expected;
  for (int level = 1; level <= depth; ++level) {
    const std::string name = std::to_string(level);
    top += "#Slevel " + name + ":" + name + "\nin " + name + "\n";
    expected +=
        indentation(level) + "{{{ level " + name + "\n" + indentation(level) + "in " + name + "\n";
  }
  for (int level = depth; level >= 1; --level) {
    top += "#E\nafter " + std::to_string(level) + "\n";
    expected += indentation(level) + "}}}\n" + indentation(level - 1) + "after " +
                std::to_string(level) + "\n";
  }
  write("top.txt", top);
  for (const std::size_t blocks :
       {std::size_t{2}, std::size_t{7}, LineReader::default_block_size}) {
    block_size = blocks;
    const auto result = flatten("top.txt");
    EXPECT_FALSE(result.second) << *result.second;
    EXPECT_EQ(result.first, expected) << "blocks of " << blocks;
  }
}

// In a file of mixed line ends, each -L marker ends as the line it names,
// a fold line or a plain line, whichever line end the one before it had.
TEST_F(Flattening, LineMarkersEndAsTheLineTheyName) {
  options.line_markers = 1;
  write("top.txt", "a\r\n#sh:0\r\nx\n#E\nb\r\n#sg:0\n#E\r\n#Sv:0\r\nc\n#E\n");
  const std::string at = "@ " + dir.path() + "/top.txt ";
  const std::string expected =
      at + "1\r\na\r\n... h\r\n" + at + "5\r\nb\r\n... g\n" + at + "8\r\n{{{ v\r\nc\n}}}\n";
  // Each line fits in a block.
  for (block_size = 8; block_size <= 40; ++block_size) {
    const auto result = flatten("top.txt");
    EXPECT_FALSE(result.second) << *result.second;
    EXPECT_EQ(result.first, expected) << "blocks of " << block_size;
  }
}

// A stream that opens but cannot be read (a directory) is a read error,
// never the end of the file.
TEST_F(Flattening, ReadErrorsAreNotTheEnd) {
  std::filesystem::create_directory(dir / "sub");
  write("top.txt", "before\n#Vsub:0\n");
  const auto result = flatten("top.txt");
#if defined(_WIN32)
  // Windows opens no directory as a stream; the name is the normalised one.
  std::string slashed = dir.path();
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  EXPECT_EQ(result.second, dir.path() + "/top.txt:2: can't open file " + slashed + "/sub");
#else
  // Told at the virtual fold that names it.
  EXPECT_EQ(result.second, dir.path() + "/top.txt:2: can't read file " + dir.path() + "/sub");
#endif
  EXPECT_EQ(result.first, "before\n>>> sub\n");
}

// The place that each written line of the marker test claims: its text, or
// a fold line's title, ends with "name@line"; "}}}" and "<<< " lines claim
// none.
std::optional<std::pair<std::string, int>> place_claimed(const std::string& line) {
  const std::size_t at = line.rfind('@');
  if (at == std::string::npos) return std::nullopt;
  const std::size_t name = line.find_last_of(" \t", at);
  return std::pair{line.substr(name == std::string::npos ? 0 : name + 1, at - name - 1),
                   std::stoi(line.substr(at + 1))};
}

// Under every option set with -L, a reader that follows the markers (as a
// compiler does) places each written line at the file and line it came
// from, and each marker is needed: without it the reader would place the
// next line elsewhere. The lines of a file whose language has no template
// get no markers, and those after them get one.
TEST_F(Flattening, LineMarkersUnderEveryOptionSet) {
  const std::map<std::string, std::vector<std::string>> files = {
      {"top.txt",
       {"top@1",
        "#Stop@2:1",
        "top@3",
        "#stop@4:2",
        "top@5",
        "#E",
        "#E",
        "#Vn.txt top@8:3",
        "top@9",
        "#vx.nt top@10:1",
        "top@11",
        "#Vempty.txt top@12:0",
        "top@13",
        "#shidden top@14:0",
        "#Vn.txt top@15:0",
        "hidden top@16",
        "#E",
        "top@18",
        "#Sshown top@19:0",
        "#E",
        "top@21"}},
      {"n.txt", {"n@1", "#Sn@2:0", "n@3", "#E", "#sn@5:0", "n@6", "#E", "n@8"}},
      {"x.nt", {"x@1", "x@2"}},
      {"empty.txt", {}},
  };
  for (const auto& [name, lines] : files) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    write(name, text);
  }
  for (int set = 0; set < 32; ++set) {
    options = options_of(set);
    options.line_markers = 1;
    SCOPED_TRACE(options_text(options));
    // Small blocks cut lines and reserved comments everywhere; a block
    // begins at a line's start, so only blocks of 2 cut a fold end.
    for (const auto& [capacity, blocks] :
         {std::pair{std::size_t{3}, LineReader::default_block_size},
          std::pair{Output::default_capacity, LineReader::default_block_size},
          std::pair{Output::default_capacity, std::size_t{2}},
          std::pair{Output::default_capacity, std::size_t{3}},
          std::pair{Output::default_capacity, std::size_t{4}},
          std::pair{Output::default_capacity, std::size_t{5}},
          std::pair{Output::default_capacity, std::size_t{7}}}) {
      block_size = blocks;
      SCOPED_TRACE("blocks of " + std::to_string(blocks));
      const auto [output, message] = flatten("top.txt", capacity);
      ASSERT_FALSE(message) << *message;
      std::optional<std::pair<std::string, int>> reader;  // where the next line is placed
      std::istringstream lines(output);
      int markers = 0;
      for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("@ ")) {
          const std::size_t blank = line.rfind(' ');
          std::string file = line.substr(2, blank - 2);
          file = file.substr(file.rfind('/') + 1);
          file = file.substr(0, file.find('.'));
          const std::pair<std::string, int> marked{file, std::stoi(line.substr(blank + 1))};
          EXPECT_NE(file, "x") << "a file without a template is marked: " << line;
          EXPECT_NE(reader, marked) << "a marker where the line follows on: " << line;
          reader = marked;
          ++markers;
          continue;
        }
        const auto claimed = place_claimed(line);
        EXPECT_TRUE(reader || (claimed && claimed->first == "x"))
            << "no marker before the first line: " << line;
        if (claimed && claimed->first != "x") {
          EXPECT_EQ(reader, claimed) << line;
        }
        if (reader) ++reader->second;
      }
      EXPECT_GT(markers, 0);
    }
  }
}

}  // namespace

namespace {

// A folded text of many short lines between fold lines, in the forms the
// fold loop takes and the forms it leaves to the general steps: titles
// plain, escaped, long, cut by a code 0; numbers of no digit to three, and
// indentation too long for the padded table; plain lines empty, long, CR in
// them, or beginning with all of the comment start but its last byte and
// then a kind letter; closed virtual folds.
// `ending` 0 closes every fold, 1 leaves one open, 2 adds a fold end too many.
std::string fold_heavy_text(std::mt19937& random, const std::string& start, bool crlf, int ending) {
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string newline = crlf ? "\r\n" : "\n";
  // Escapes of every form: a code kept modulo 256, of many digits, that
  // drops a ':' or a '\\' after it, one that gives code 0, one with no digit.
  const std::string words[] = {
      "alpha",  "b",   "if x",   "\\58;part", "\\0;cut", "\\300;", "q:",
      "\\65:x", "\\x", "\\256;", "\\0065\\",  "\\9 y",   "\\10;",  "\\1000000000001;"};
  constexpr int word_count = static_cast<int>(std::size(words));
  std::string text;
  int depth = 0;
  for (int line = 0; line < 400; ++line) {
    const int roll = pick(100);
    if (roll < 45) {
      const int length = pick(4) == 0 ? pick(3) : pick(5) == 0 ? 60 + pick(200) : pick(60);
      std::string plain;
      if (pick(12) == 0) plain = start.substr(0, start.size() - 1);
      for (int i = 0; i < length; ++i) plain += "ab c\r:xse"[pick(9)];
      text += plain;
    } else if (roll < 72) {
      std::string title;
      for (int i = pick(6); i >= 0; --i) title += words[pick(word_count)] + " ";
      if (pick(10) == 0) title += std::string(40 + pick(40), 't');
      if (pick(15) == 0) {
        // No ':': the title, and an escape that ends it, end with the line.
        text += start + "Ss"[pick(2)] + title + "\\6" + newline;
        ++depth;
        continue;
      }
      std::string number = std::to_string(pick(4) == 0 ? pick(1000) : pick(20));
      if (pick(15) == 0) number = "300";
      if (pick(10) == 0) number.clear();
      const std::string after[] = {"", "*/", "x rest"};
      text += start + "Ss"[pick(2)] + title + ":" + number + after[pick(3)];
      ++depth;
    } else if (roll < 97 && depth > 0) {
      text += start + "Ee"[pick(2)] + (pick(2) == 0 ? "*/" : "");
      --depth;
    } else {
      text += start + "v" + "name:" + std::to_string(pick(12));
    }
    text += newline;
  }
  for (; depth > (ending == 1 ? 1 : 0); --depth) text += start + "E" + newline;
  if (ending == 2) text += start + "E" + newline + "after" + newline;
  if (pick(3) == 0) text += "last line without its newline";
  return text;
}

// The fold loop and the general steps write the same text and end with the
// same message: blocks too small for the loop, blocks that end everywhere in
// its lines, and the whole file in one block; comment starts of one byte and
// of five, compared as words.
TEST_F(Flattening, FoldLoopWritesWhatTheGeneralStepsWrite) {
  std::mt19937 random(18);
  // Far more than any of these texts gives: a flattening that runs away
  // ends with a message instead of filling the memory.
  constexpr std::size_t output_most = 1 << 20;
  for (int round = 0; round < 24; ++round) {
    const bool long_start = round % 2 == 1;
    const std::string start = long_start ? "//@@#" : "#";
    const std::string name = long_start ? "heavy.long" : "heavy.txt";
    write(name, fold_heavy_text(random, start, round % 3 == 1, round % 5 == 4 ? 1 + round % 2 : 0));
    for (const int set : {0, 1, 2, 1 | 16, 2 | 16}) {
      options = options_of(set);
      SCOPED_TRACE(options_text(options) + ", round " + std::to_string(round));
      block_size = 7;
      const auto general = flatten(name, Output::default_capacity, output_most, long_start ? 2 : 0);
      for (const std::size_t blocks :
           {std::size_t{200}, std::size_t{1000}, LineReader::default_block_size}) {
        block_size = blocks;
        EXPECT_EQ(flatten(name, Output::default_capacity, output_most, long_start ? 2 : 0), general)
            << "blocks of " << blocks;
      }
      // A buffer that the loop fills up to its end many times over.
      block_size = LineReader::default_block_size;
      EXPECT_EQ(flatten(name, 3000, output_most, long_start ? 2 : 0), general) << "capacity 3000";
    }
  }
}

}  // namespace
