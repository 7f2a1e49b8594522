/*
 * Parses argument lists with ParseCommandLine and compares the outcome, put into one line by
 * Summary, with the line each case expects. The cases cover options, values and abbreviations, the
 * words left for the DOS line and the error messages. Further tests keep the documentation in step
 * with the parser: the manual page and the README are read from the source tree and must name
 * exactly the options OptionNames gives, and the help text must hold a fixed list of phrases in
 * lines of at most 80 characters.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace nv {
namespace {

// What a command line came to, in one comparable line.
std::string Summary(const CommandLine& c) {
  if (!c.error.empty()) return "error: " + c.error;
  std::string s;
  // The order here is fixed, whatever the order of the arguments: --mo --ver gives "version mono".
  if (c.help) s += "help ";
  if (c.version) s += "version ";
  if (c.monochrome) s += "mono ";
  if (c.print) s += "print ";
  if (c.noLock) s += "nolock ";
  if (c.ignoreInterruptedSave) s += "ignore-interrupted ";
  if (c.charset) {
    switch (*c.charset) {
      case Charset::Utf8: s += "utf8 "; break;
      case Charset::Cp437: s += "cp437 "; break;
      case Charset::Cp437NoC1: s += "cp437-no-c1 "; break;
      case Charset::Vt100: s += "vt100 "; break;
      case Charset::Ascii: s += "ascii "; break;
    }
  }
  // repeat is on unless --no-rep clears it, and forceRepeat is a flag of its own; with neither
  // option given, nothing is printed for them.
  if (!c.repeat) s += "no-rep ";
  if (c.forceRepeat) s += "rep ";
  if (c.list) s += "list ";
  if (c.json) s += "json ";
  if (c.check) s += "check ";
  if (c.get) s += "get=" + *c.get + " ";
  for (const std::string& set : c.sets) s += "set=" + set + " ";
  if (c.apply) s += "apply=" + *c.apply + " ";
  // Printed for every line without an error, defaults too; the quotes make the blank kept at the
  // end of "M " visible.
  s += "dir=" + c.directory + " dos=\"" + c.dosLine + "\"";
  return s;
}

TEST(CommandLineTest, OptionsAndTheDosWords) {
  struct Case {
    std::vector<std::string> args;
    // The whole Summary line, so a row also fails when an option sets something the row does not
    // mention.
    const char* want;
  };
  // -mx takes m and then fails on x, while -md gives the next word to d. A value is taken as it
  // stands: --dir --list means a directory called --list, and --set LogPath=-d does not set the
  // directory. The literal "--\x9b" "2J=1" is in two pieces because a hex escape runs on over any
  // hex digits and would take in the 2.
  const Case cases[] = {
      {{}, "dir=. dos=\"\""},
      {{"-h"}, "help dir=. dos=\"\""},
      {{"--help"}, "help dir=. dos=\"\""},
      {{"-V"}, "version dir=. dos=\"\""},
      {{"--version"}, "version dir=. dos=\"\""},
      {{"-m"}, "mono dir=. dos=\"\""},
      {{"--mono"}, "mono dir=. dos=\"\""},
      {{"--print"}, "print dir=. dos=\"\""},
      {{"--no-lock"}, "nolock dir=. dos=\"\""},
      {{"--ignore-interrupted-save"}, "ignore-interrupted dir=. dos=\"\""},
      {{"--ignore"}, "ignore-interrupted dir=. dos=\"\""},
      {{"--cp437"}, "cp437 dir=. dos=\"\""},
      {{"--utf8"}, "utf8 dir=. dos=\"\""},
      {{"--cp437", "--utf8"}, "utf8 dir=. dos=\"\""},  // the last one counts
      {{"--utf8", "--cp437"}, "cp437 dir=. dos=\"\""},
      {{"--charset=utf8"}, "utf8 dir=. dos=\"\""},
      {{"--charset=cp437"}, "cp437 dir=. dos=\"\""},
      {{"--charset=vt100"}, "vt100 dir=. dos=\"\""},
      {{"--charset", "ascii"}, "ascii dir=. dos=\"\""},
      {{"--charset=ASCII"}, "ascii dir=. dos=\"\""},
      {{"--charset=vt100", "--utf8"}, "utf8 dir=. dos=\"\""},
      {{"--cp437", "--charset=vt100"}, "vt100 dir=. dos=\"\""},
      {{"--no-rep"}, "no-rep dir=. dos=\"\""},
      {{"--no-rep", "--charset=ascii", "M"}, "ascii no-rep dir=. dos=\"M\""},
      {{"--rep"}, "rep dir=. dos=\"\""},
      {{"--no-rep", "--rep"}, "rep dir=. dos=\"\""},  // the last of the two counts
      {{"--rep", "--no-rep"}, "no-rep dir=. dos=\"\""},
      {{"-d", "/bbs/norva"}, "dir=/bbs/norva dos=\"\""},
      {{"-d/bbs/norva"}, "dir=/bbs/norva dos=\"\""},
      {{"--dir", "/bbs/norva"}, "dir=/bbs/norva dos=\"\""},
      {{"--dir=/bbs/norva"}, "dir=/bbs/norva dos=\"\""},
      {{"-d", "a", "-d", "b"}, "dir=b dos=\"\""},
      {{"-md", "x"}, "mono dir=x dos=\"\""},
      {{"--mo", "--ver"}, "version mono dir=. dos=\"\""},  // unique abbreviations
      // The DOS command line: the words left over, joined by blanks, wherever
      // they stand among the options.
      {{"M"}, "dir=. dos=\"M\""},
      {{"m"}, "dir=. dos=\"m\""},
      {{"M", "X"}, "dir=. dos=\"M X\""},
      {{"M "}, "dir=. dos=\"M \""},
      {{"/M"}, "dir=. dos=\"/M\""},
      {{"M", "-d", "x"}, "dir=x dos=\"M\""},
      {{"--", "-M"}, "dir=. dos=\"-M\""},
      {{"-"}, "dir=. dos=\"-\""},
      // Mistakes.
      {{"--bogus"}, "error: unknown option '--bogus'"},
      {{"--bogus=1"}, "error: unknown option '--bogus'"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"-M"}, "error: unknown option '-M'"},
      {{"-mx"}, "error: unknown option '-x'"},
      {{"M", "--monochrome"}, "error: unknown option '--monochrome'"},
      {{"-d"}, "error: option '-d' needs a directory"},
      {{"--dir"}, "error: option '--dir' needs a directory"},
      {{"-m", "--dir"}, "error: option '--dir' needs a directory"},
      {{"--help=yes"}, "error: option '--help' takes no value"},
      {{"--mono=1"}, "error: option '--mono' takes no value"},
      // What was typed is shown as printable text.
      {{"--\x1b]0;x\a"}, "error: unknown option '--\\x1B]0;x\\x07'"},
      {{"--\x9b" "2J=1"}, "error: unknown option '--\\x9B2J'"},
      {{"-\x1b"}, "error: unknown option '-\\x1B'"},
      {{"--dir\x07"}, "error: unknown option '--dir\\x07'"},
      {{"--charset=latin1"}, "error: option '--charset' takes utf8, cp437, vt100 or ascii, not 'latin1'"},
      {{"--charset="}, "error: option '--charset' takes utf8, cp437, vt100 or ascii, not ''"},
      {{"--charset=\x1b[2J"}, "error: option '--charset' takes utf8, cp437, vt100 or ascii, not '\\x1B[2J'"},
      {{"--charset"}, "error: option '--charset' needs a value: utf8, cp437, vt100 or ascii"},
      {{"--no-rep=yes"}, "error: option '--no-rep' takes no value"},
      // The settings without a session.
      {{"--list"}, "list dir=. dos=\"\""},
      {{"--list", "--json", "-d", "x"}, "list json dir=x dos=\"\""},
      {{"--get", "LogPath"}, "get=LogPath dir=. dos=\"\""},
      {{"--get=kdp-path"}, "get=kdp-path dir=. dos=\"\""},
      {{"--set", "LogPath=C:\\X", "--set=Packers+=ZIP 2:280/1"}, "set=LogPath=C:\\X set=Packers+=ZIP 2:280/1 dir=. dos=\"\""},
      {{"--set", "LogPath=-d", "--print"}, "print set=LogPath=-d dir=. dos=\"\""},
      {{"--check", "--no-lock"}, "nolock check dir=. dos=\"\""},
      {{"--get"}, "error: option '--get' needs the name of a setting"},
      {{"--set"}, "error: option '--set' needs NAME=VALUE"},
      {{"--get", "a", "--get", "b"}, "error: option '--get' takes one name; --list shows them all"},
      {{"--list", "--check"}, "error: --list, --get, --set, --apply and --check go one at a time"},
      {{"--get", "a", "--set", "b=1"}, "error: --list, --get, --set, --apply and --check go one at a time"},
      {{"--json"}, "error: option '--json' goes with --list"},
      {{"--get", "a", "--json"}, "error: option '--json' goes with --list"},
      {{"--list", "--print"}, "error: option '--print' goes with --set or --apply alone"},
      {{"--check", "--print"}, "error: option '--print' goes with --set or --apply alone"},
      {{"--set", "Archiver=Pkzip", "/ex"},
       "error: '/ex': --list, --get, --set, --apply and --check take no other words (a value with blanks is quoted: --set "
       "'Archiver=Pkzip /ex')"},
      {{"--get", "Log", "Path"},
       "error: 'Path': --list, --get, --set, --apply and --check take no other words (a value with blanks is quoted: --set "
       "'Archiver=Pkzip /ex')"},
      {{"--list=1"}, "error: option '--list' takes no value"},
      {{"--apply", "board.json"}, "apply=board.json dir=. dos=\"\""},
      {{"--apply=-", "--print"}, "print apply=- dir=. dos=\"\""},
      {{"--apply"}, "error: option '--apply' needs a file (- for standard input)"},
      {{"--apply", "a", "--apply", "b"}, "error: option '--apply' takes one file"},
      {{"--apply", "a", "--set", "b=1"}, "error: --list, --get, --set, --apply and --check go one at a time"},
      // A start of more than one option names their candidates.
      {{"--ch"}, "error: option '--ch' is ambiguous: it may be --charset, --check"},
      {{"--no"}, "error: option '--no' is ambiguous: it may be --no-rep, --no-lock"},
      {{"--c=1"}, "error: option '--c' is ambiguous: it may be --charset, --cp437, --check"},
      {{"--che"}, "check dir=. dos=\"\""},
      {{"--cha", "ascii"}, "ascii dir=. dos=\"\""},
      {{"--"}, "dir=. dos=\"\""},
      {{"--dir", "--list"}, "dir=--list dos=\"\""},  // a value may begin with "-"
  };
  for (const Case& c : cases) {
    std::string line;
    // Brackets keep the words apart in a failure message: [M ] differs from [M], and [a b] from
    // [a][b].
    for (const std::string& a : c.args) line += "[" + a + "]";
    EXPECT_EQ(Summary(ParseCommandLine(c.args)), c.want) << line;
  }
}

// The DOS words one by one, beside the line they make.
TEST(CommandLineTest, TheDosWordsOneByOne) {
  // A word with a blank in it stays one word here, which the joined line cannot show: M and "a b"
  // make "M a b" there. Behind -- even --dir is a plain word and asks for no directory.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {{}, {}},
      {{"M"}, {"M"}},
      {{"/bbs/norva"}, {"/bbs/norva"}},
      {{"M", "-d", "x", "a b"}, {"M", "a b"}},
      {{"--", "-M", "--dir"}, {"-M", "--dir"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.args).dosWords, c.words);
}

// The manual page's OPTIONS name every option of the table, and no other.
TEST(CommandLineTest, TheManualPageNamesEveryOption) {
  // NVMAN_SOURCE_DIR must be defined as a string literal, or it could not join the path that
  // follows.
  std::ifstream page(NVMAN_SOURCE_DIR "/man/nvman.1");
  // Without this stop, a page that cannot be opened would look like a page that names no option.
  ASSERT_TRUE(page) << "man/nvman.1";
  std::set<std::string> named;
  // inOptions holds from the .SH OPTIONS line to the next .SH, and tag only for the one line
  // behind a .TP, so options mentioned in the running text are not counted.
  bool inOptions = false, tag = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH")) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (line == ".TP") {
      tag = true;
      continue;
    }
    if (!tag) continue;
    tag = false;
    // The line after .TP: the options it tells of, "\-" for each "-".
    for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at)) {
      // Builds a name from the page's escapes: \-\-no\-rep becomes --no-rep. The first loop takes
      // the leading dashes, the second letters, digits and inner dashes, and it stops at a blank,
      // a comma, an equals sign or another escape such as \fR. By then at is behind the name, so
      // the next search finds the next option of the line.
      std::string option;
      while (line.compare(at, 2, "\\-") == 0) {
        option += '-';
        at += 2;
      }
      // The size test has to come first, as the rest looks at line[at]. The cast is needed because
      // isalnum is undefined for the negative values a plain char can have.
      while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line.compare(at, 2, "\\-") == 0)) {
        if (line[at] == '\\') {
          option += '-';
          at += 2;
        } else {
          option += line[at++];
        }
      }
      named.insert(option);
    }
  }
  const std::vector<std::string> names = OptionNames();
  // Sets drop order and repeats. Equality fails both for an option the page leaves out and for one
  // that only the page has.
  EXPECT_EQ(named, std::set<std::string>(names.begin(), names.end()));
}

// The README's table of options names every option of the table, and no other.
TEST(CommandLineTest, TheReadmesTableNamesEveryOption) {
  std::ifstream readme(NVMAN_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "README.md";
  std::set<std::string> named;
  bool inOptions = false;
  for (std::string line; std::getline(readme, line);) {
    // A heading of any level ends the section; only the exact line "### Options" opens it.
    if (line.starts_with("#")) inOptions = line == "### Options";
    // The backquote keeps the table's header and rule out. The cell below ends at the first bar
    // with a blank on both sides; the bar that opens the row has none before it and is passed
    // over.
    if (!inOptions || !line.starts_with("| `")) continue;
    // The first cell: the forms of the option, each in backquotes.
    const std::string cell = line.substr(0, line.find(" | "));
    for (std::size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at)) {
      const std::size_t end = cell.find('`', at + 1);
      std::string form = cell.substr(at + 1, end - at - 1);
      // Cuts the value off: --charset=SET and --dir DIR become --charset and --dir. With neither a
      // blank nor an equals sign the search gives npos and the form stays whole.
      form = form.substr(0, form.find_first_of(" ="));
      if (form.starts_with("-")) named.insert(form);
      at = end + 1;
    }
  }
  const std::vector<std::string> names = OptionNames();
  EXPECT_EQ(named, std::set<std::string>(names.begin(), names.end()));
}

TEST(CommandLineTest, TheHelpTextNamesEveryOption) {
  const std::string usage = UsageText();
  // Written out by hand, not taken from OptionNames, so a new option is checked here only once it
  // is added. --rep cannot be met by --no-rep, which has a single dash before rep.
  for (const char* option : {"-d, --dir DIR", "-m, --mono", "--charset=SET", "--cp437", "--utf8", "--no-rep",
                             "--rep", "--print", "--no-lock", "--ignore-interrupted-save", "-h, --help", "-V, --version",
                             "--list", "--json", "--get NAME", "--set NAME=VALUE", "Packers+=", "Packers-=", "--apply FILE",
                             "--check", "[M]"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
    end = usage.find('\n', start);
    // Has to stop the test: with end at npos, end + 1 wraps to 0 and the loop would start over for
    // ever. It also makes a line feed at the end of the text a requirement.
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  }
}

}  // namespace
}  // namespace nv
