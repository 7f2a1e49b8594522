#include "shell/command_line.h"

#include <cstddef>
#include <string_view>

#include "platform/printable.h"

namespace nv {
namespace {

// What an option does to the command line, given its value (empty for one
// that takes none): an error text when the value is wrong, else empty.
using Take = std::string (*)(CommandLine&, const std::string& value);

// Where --help lists an option.
enum class Group { Session, Scripting, About };

struct Option {
  std::string_view name;     // the long name, without "--"
  char letter = 0;           // the short form; 0 for none
  std::string_view value;    // the value's name in --help ("DIR"); empty: it takes none
  bool equals = false;       // --help shows the value behind "=" (--charset=SET)
  std::string_view missing;  // behind "option '--dir' " when the value is missing
  Group group = Group::Session;
  std::string_view help;     // --help's text behind the option, its lines parted by '\n'
  Take take = nullptr;
};

// Every option, one row each, in the order --help lists them. To add one:
// add its row here (the name, the short letter or 0, the value's name and
// what its absence says, the group, the --help lines of at most 62
// characters, and what it does to CommandLine, with a member there when it
// needs one); then its entry in the manual page's OPTIONS, which a test
// holds to this table, and its row in the README's table of options.
const Option kOptions[] = {
    {"dir", 'd', "DIR", false, "needs a directory", Group::Session, "work in DIR instead of the current directory",
     [](CommandLine& c, const std::string& v) { c.directory = v; return std::string(); }},
    {"mono", 'm', "", false, "", Group::Session, "monochrome colours (as the argument M)",
     [](CommandLine& c, const std::string&) { c.monochrome = true; return std::string(); }},
    {"charset", 0, "SET", true, "needs a value: utf8, cp437, vt100 or ascii", Group::Session,
     "the characters the screen is sent in: utf8, cp437 (raw\n"
     "CP437, for ANSI BBS terminals), vt100 (lines through the VT100\n"
     "line-drawing set, letters in the locale's 8-bit codeset) or\n"
     "ascii; by default from the locale and TERM",
     [](CommandLine& c, const std::string& v) {
       c.charset = CharsetFromName(v);
       return c.charset ? std::string()
                        : "option '--charset' takes utf8, cp437, vt100 or ascii, not '" + Printable(v) + "'";
     }},
    {"cp437", 0, "", false, "", Group::Session, "short for --charset=cp437",
     [](CommandLine& c, const std::string&) { c.charset = Charset::Cp437; return std::string(); }},
    {"utf8", 0, "", false, "", Group::Session, "short for --charset=utf8",
     [](CommandLine& c, const std::string&) { c.charset = Charset::Utf8; return std::string(); }},
    {"no-rep", 0, "", false, "", Group::Session,
     "never send the repeat sequence (REP)",
     [](CommandLine& c, const std::string&) {
       c.repeat = false, c.forceRepeat = false;
       return std::string();
     }},
    {"rep", 0, "", false, "", Group::Session,
     "send the repeat sequence (REP) whatever the terminal answers;\n"
     "by default only where it shows that it repeats",
     [](CommandLine& c, const std::string&) {
       c.repeat = true, c.forceRepeat = true;
       return std::string();
     }},
    {"print", 0, "", false, "", Group::Session,
     "write to standard output what Save would write, without a\n"
     "terminal and without writing any file",
     [](CommandLine& c, const std::string&) { c.print = true; return std::string(); }},
    {"no-lock", 0, "", false, "", Group::Session,
     "start even where the lock file nvman.lock cannot be locked\n"
     "(a second copy could then work in the same directory)",
     [](CommandLine& c, const std::string&) { c.noLock = true; return std::string(); }},
    {std::string_view(kIgnoreInterruptedSaveOption).substr(2), 0, "", false, "", Group::Session,
     "start although a save that wrote norva.ctl in place was\n"
     "interrupted, to edit the file as it is",
     [](CommandLine& c, const std::string&) { c.ignoreInterruptedSave = true; return std::string(); }},
    {"list", 0, "", false, "", Group::Scripting, "every setting, its keyword and its value as Save writes it",
     [](CommandLine& c, const std::string&) { c.list = true; return std::string(); }},
    {"json", 0, "", false, "", Group::Scripting, "with --list: the same as JSON, with each setting's rules",
     [](CommandLine& c, const std::string&) { c.json = true; return std::string(); }},
    {"get", 0, "NAME", false, "needs the name of a setting", Group::Scripting,
     "the value of one setting; status 3 when it is not set",
     [](CommandLine& c, const std::string& v) {
       if (c.get) return std::string("option '--get' takes one name; --list shows them all");
       c.get = v;
       return std::string();
     }},
    {"set", 0, "NAME=VALUE", false, "needs NAME=VALUE", Group::Scripting,
     "change a setting as typing VALUE into its editor would, and\n"
     "save as a session's Save does; repeatable, all or nothing.\n"
     "Switches take yes or no; Archiver an archiver's name (Zip)\n"
     "or a command of one's own; Packers=A,B sets the packers\n"
     "list, Packers+=TEXT adds one, Packers-=N deletes entry N.\n"
     "With --print: nothing is written, what Save would write is\n"
     "printed",
     [](CommandLine& c, const std::string& v) { c.sets.push_back(v); return std::string(); }},
    {"apply", 0, "FILE", false, "needs a file (- for standard input)", Group::Scripting,
     "set every editable setting that FILE (- for standard input)\n"
     "names, in the form --list --json writes, as --set would, all\n"
     "or nothing; with --print: nothing written, what Save would\n"
     "write printed",
     [](CommandLine& c, const std::string& v) {
       if (c.apply) return std::string("option '--apply' takes one file");
       c.apply = v;
       return std::string();
     }},
    {"check", 0, "", false, "", Group::Scripting,
     "whether norva.ctl is exactly what Save would write, and\n"
     "what a Save would leave out or change (status 3 if it would)",
     [](CommandLine& c, const std::string&) { c.check = true; return std::string(); }},
    {"help", 'h', "", false, "", Group::About, "this text",
     [](CommandLine& c, const std::string&) { c.help = true; return std::string(); }},
    {"version", 'V', "", false, "", Group::About, "the version",
     [](CommandLine& c, const std::string&) { c.version = true; return std::string(); }},
};

// The option a long name stands for: its own name, or the start of exactly
// one. error tells an unknown or ambiguous one.
const Option* FindLong(std::string_view typed, std::string& error) {
  const Option* found = nullptr;
  std::string candidates;
  int matches = 0;
  for (const Option& o : kOptions) {
    if (o.name == typed) return &o;
    if (!typed.empty() && o.name.starts_with(typed)) {
      found = &o;
      ++matches;
      candidates += std::string(matches > 1 ? ", " : "") + "--" + std::string(o.name);
    }
  }
  if (matches == 1) return found;
  error = matches == 0 ? "unknown option '--" + Printable(typed) + "'"
                       : "option '--" + Printable(typed) + "' is ambiguous: it may be " + candidates;
  return nullptr;
}

const Option* FindShort(char letter) {
  for (const Option& o : kOptions) {
    if (o.letter != 0 && o.letter == letter) return &o;
  }
  return nullptr;
}

// Options that cannot go together; empty when the command line's are fine.
std::string ScriptingProblem(const CommandLine& c) {
  const int actions =
      int(c.list) + int(c.get.has_value()) + int(!c.sets.empty()) + int(c.apply.has_value()) + int(c.check);
  if (actions > 1) return "--list, --get, --set, --apply and --check go one at a time";
  if (c.json && !c.list) return "option '--json' goes with --list";
  if (c.print && actions > 0 && c.sets.empty() && !c.apply) return "option '--print' goes with --set or --apply alone";
  if (actions > 0 && !c.dosWords.empty()) {
    return "'" + Printable(c.dosWords.front()) + "': --list, --get, --set, --apply and --check take no other words " +
           "(a value with blanks is quoted: --set 'Archiver=Pkzip /ex')";
  }
  return {};
}

// --help's lines of one option: the forms, then the text from column 17, on
// the same line where the forms leave room.
std::string HelpOf(const Option& o) {
  std::string forms = o.letter != 0 ? std::string("  -") + o.letter + ", " : std::string("      ");
  forms += "--" + std::string(o.name);
  if (!o.value.empty()) {
    forms += o.equals ? '=' : ' ';
    forms += o.value;
  }
  constexpr std::size_t kTextColumn = 17;
  std::string out;
  std::string_view text = o.help;
  if (forms.size() + 1 > kTextColumn) {
    out = forms + "\n";
    forms.clear();
  }
  for (bool first = true; !text.empty() || first; first = false) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const std::string lead = first && !forms.empty() ? forms : "";
    out += lead + std::string(kTextColumn - lead.size(), ' ') + std::string(line) + "\n";
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return out;
}

std::string HelpOfGroup(Group group) {
  std::string out;
  for (const Option& o : kOptions) {
    if (o.group == group) out += HelpOf(o);
  }
  return out;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  auto takeWord = [&result](const std::string& word) {
    if (!result.dosLine.empty()) result.dosLine += ' ';
    result.dosLine += word;
    result.dosWords.push_back(word);
  };
  // The words are read in turn; an option's value is the rest of its word or
  // the next word, whatever it holds. The words that are no options may
  // stand anywhere among them.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--") {
      for (++i; i < arguments.size(); ++i) takeWord(arguments[i]);
      break;
    }
    if (word.size() < 2 || word[0] != '-') {
      takeWord(word);
      continue;
    }
    if (word[1] == '-') {
      const std::size_t equals = word.find('=');
      const std::string typed = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const Option* o = FindLong(typed, result.error);
      if (!o) return result;
      std::string value;
      if (o->value.empty()) {
        if (equals != std::string::npos) {
          result.error = "option '--" + Printable(typed) + "' takes no value";
          return result;
        }
      } else if (equals != std::string::npos) {
        value = word.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        result.error = "option '--" + Printable(typed) + "' " + std::string(o->missing);
        return result;
      }
      result.error = o->take(result, value);
      if (!result.error.empty()) return result;
      continue;
    }
    // Short options, one or more in a word ("-md DIR", "-dDIR").
    for (std::size_t at = 1; at < word.size(); ++at) {
      const Option* o = FindShort(word[at]);
      if (!o) {
        result.error = "unknown option '-" + Printable(word.substr(at, 1)) + "'";
        return result;
      }
      std::string value;
      if (!o->value.empty()) {
        if (at + 1 < word.size()) {
          value = word.substr(at + 1);
        } else if (i + 1 < arguments.size()) {
          value = arguments[++i];
        } else {
          result.error = "option '-" + std::string(1, o->letter) + "' " + std::string(o->missing);
          return result;
        }
        at = word.size();
      }
      result.error = o->take(result, value);
      if (!result.error.empty()) return result;
    }
  }
  result.error = ScriptingProblem(result);
  return result;
}

bool IsScripting(const CommandLine& command) {
  return command.list || command.get || !command.sets.empty() || command.apply || command.check;
}

std::vector<std::string> OptionNames() {
  std::vector<std::string> out;
  for (const Option& o : kOptions) {
    out.push_back("--" + std::string(o.name));
    if (o.letter != 0) out.push_back(std::string("-") + o.letter);
  }
  return out;
}

std::string UsageText() {
  return "Usage: nvman [OPTION]... [M]\n"
         "Norva Manager " NVMAN_VERSION ": edits norva.ctl, the control file of the Norva echomail\n"
         "processor, on an 80 x 25 screen. The files are looked up in the data directory\n"
         "(the current one unless -d names another): QUICKCFG.DAT (must exist), NVM.CFG,\n"
         "norva.ctl, and nv_man.hlp (the installed help pages when it has none).\n"
         "\n" +
         HelpOfGroup(Group::Session) +
         "\n"
         "The settings without a screen (names as the settings menu shows them, in any\n"
         "letter case and without blanks, or their control-file keywords):\n" +
         HelpOfGroup(Group::Scripting) + HelpOfGroup(Group::About) +
         "\n"
         "Exit status: 0 saved or quit, 1 a file error, 2 a usage error (or no terminal),\n"
         "128+N ended by signal N; --set and --apply: 2 a value refused; --get: 3 the\n"
         "setting is not set; --check: 3 a Save would change the file. See nvman(1).\n";
}

// NVMAN_VERSION must be a macro for a string literal, here and in UsageText, because it is joined
// to the literals beside it at compile time.
std::string VersionText() { return "nvman (Norva Manager) " NVMAN_VERSION "\n"; }

}  // namespace nv
