#include "shell/command_line.h"

#include <getopt.h>

#include "platform/printable.h"

namespace nv {
namespace {

// Values of the long options that have no short form.
enum : int { kCp437 = 1000, kUtf8, kPrint, kCharset, kNoRep, kRep, kNoLock, kIgnoreInterruptedSave,
             kList, kJson, kGet, kSet, kCheck };

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},   {"version", no_argument, nullptr, 'V'},
    {"dir", required_argument, nullptr, 'd'}, {"mono", no_argument, nullptr, 'm'},
    {"cp437", no_argument, nullptr, kCp437},  {"utf8", no_argument, nullptr, kUtf8},
    {"print", no_argument, nullptr, kPrint},  {"charset", required_argument, nullptr, kCharset},
    {"no-rep", no_argument, nullptr, kNoRep}, {"rep", no_argument, nullptr, kRep},
    {"no-lock", no_argument, nullptr, kNoLock},
    {kIgnoreInterruptedSaveOption + 2, no_argument, nullptr, kIgnoreInterruptedSave},
    {"list", no_argument, nullptr, kList},    {"json", no_argument, nullptr, kJson},
    {"get", required_argument, nullptr, kGet}, {"set", required_argument, nullptr, kSet},
    {"check", no_argument, nullptr, kCheck},
    {nullptr, 0, nullptr, 0},
};

// ":" first: a missing argument comes back as ':' rather than '?'.
constexpr const char* kShortOptions = ":hVd:m";

// The option as typed, without a value given with "=".
std::string Typed(const std::string& word) { return word.substr(0, word.find('=')); }

// What a missing value of an option should have been.
std::string MissingValue(int option, const std::string& word) {
  switch (option) {
    case kCharset: return "option '--charset' needs a value: utf8, cp437, vt100 or ascii";
    case kGet: return "option '--get' needs the name of a setting";
    case kSet: return "option '--set' needs NAME=VALUE";
    default:
      return "option '" + (word.rfind("--", 0) == 0 ? Printable(Typed(word)) : std::string("-d")) +
             "' needs a directory";
  }
}

// Options that cannot go together; empty when the command line's are fine.
std::string ScriptingProblem(const CommandLine& c) {
  const int actions = int(c.list) + int(c.get.has_value()) + int(!c.sets.empty()) + int(c.check);
  if (actions > 1) return "--list, --get, --set and --check go one at a time";
  if (c.json && !c.list) return "option '--json' goes with --list";
  if (c.print && actions > 0 && c.sets.empty()) return "option '--print' goes with --set alone";
  if (actions > 0 && !c.dosWords.empty()) {
    return "'" + Printable(c.dosWords.front()) + "': --list, --get, --set and --check take no other words " +
           "(a value with blanks is quoted: --set 'Archiver=Pkzip /ex')";
  }
  return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  // getopt_long wants writable strings and reorders the pointers to them.
  std::vector<std::string> words{"nvman"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  optind = 0;  // start afresh: the parser keeps its place between calls
  opterr = 0;  // the messages are ours, prefixed "nvman: "
  for (;;) {
    const int c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    const std::string word = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
    switch (c) {
      case 'h': result.help = true; break;
      case 'V': result.version = true; break;
      case 'd': result.directory = optarg; break;
      case 'm': result.monochrome = true; break;
      case kCp437: result.charset = Charset::Cp437; break;
      case kUtf8: result.charset = Charset::Utf8; break;
      case kPrint: result.print = true; break;
      case kNoLock: result.noLock = true; break;
      case kIgnoreInterruptedSave: result.ignoreInterruptedSave = true; break;
      case kNoRep: result.repeat = false, result.forceRepeat = false; break;
      case kRep: result.repeat = true, result.forceRepeat = true; break;
      case kList: result.list = true; break;
      case kJson: result.json = true; break;
      case kCheck: result.check = true; break;
      case kGet:
        if (result.get) {
          result.error = "option '--get' takes one name; --list shows them all";
          return result;
        }
        result.get = optarg;
        break;
      case kSet: result.sets.emplace_back(optarg); break;
      case kCharset:
        result.charset = CharsetFromName(optarg);
        if (!result.charset) {
          result.error = "option '--charset' takes utf8, cp437, vt100 or ascii, not '" + Printable(optarg) + "'";
          return result;
        }
        break;
      // The words typed are shown as printable text: they may hold any byte.
      case ':':
        result.error = MissingValue(optopt, word);
        return result;
      default:  // '?'
        if (word.rfind("--", 0) == 0) {
          result.error = optopt != 0 ? "option '" + Printable(Typed(word)) + "' takes no value"
                                     : "unknown option '" + Printable(Typed(word)) + "'";
        } else {
          result.error = "unknown option '-" + Printable(std::string(1, static_cast<char>(optopt))) + "'";
        }
        return result;
    }
  }
  for (int i = optind; i < argc; ++i) {
    if (!result.dosLine.empty()) result.dosLine += ' ';
    result.dosLine += argv[i];
    result.dosWords.emplace_back(argv[i]);
  }
  result.error = ScriptingProblem(result);
  return result;
}

bool IsScripting(const CommandLine& command) {
  return command.list || command.get || !command.sets.empty() || command.check;
}

std::string UsageText() {
  return "Usage: nvman [OPTION]... [M]\n"
         "Norva Manager " NVMAN_VERSION ": edits norva.ctl, the control file of the Norva echomail\n"
         "processor, on an 80 x 25 screen. The files are looked up in the data directory\n"
         "(the current one unless -d names another): QUICKCFG.DAT (must exist), NVM.CFG,\n"
         "norva.ctl, and nv_man.hlp (the installed help pages when it has none).\n"
         "\n"
         "  -d, --dir DIR  work in DIR instead of the current directory\n"
         "  -m, --mono     monochrome colours (as the argument M)\n"
         "      --charset=SET  the characters the screen is sent in: utf8, cp437 (raw\n"
         "                 CP437, for ANSI BBS terminals), vt100 (lines through the VT100\n"
         "                 line-drawing set, letters in the locale's 8-bit codeset) or\n"
         "                 ascii; by default from the locale and TERM\n"
         "      --cp437, --utf8  short for --charset=cp437, --charset=utf8\n"
         "      --rep      send the repeat sequence (REP) whatever the terminal answers;\n"
         "                 by default only where it shows that it repeats\n"
         "      --no-rep   never send REP\n"
         "      --print    write to standard output what Save would write, without a\n"
         "                 terminal and without writing any file\n"
         "      --no-lock  start even where the lock file nvman.lock cannot be locked\n"
         "                 (a second copy could then work in the same directory)\n"
         "      --ignore-interrupted-save\n"
         "                 start although a save that wrote norva.ctl in place was\n"
         "                 interrupted, to edit the file as it is\n"
         "\n"
         "The settings without a screen (names as the settings menu shows them, in any\n"
         "letter case and without blanks, or their control-file keywords):\n"
         "      --list     every setting, its keyword and its value as Save writes it\n"
         "      --json     with --list: the same as JSON, with each setting's rules\n"
         "      --get NAME the value of one setting; status 1 when it is not set\n"
         "      --set NAME=VALUE\n"
         "                 change a setting as typing VALUE into its editor would, and\n"
         "                 save as a session's Save does; repeatable, all or nothing.\n"
         "                 Switches take yes or no; Archiver an archiver's name (Zip)\n"
         "                 or a command of one's own; Packers=A,B sets the packers\n"
         "                 list, Packers+=TEXT adds one, Packers-=N deletes entry N.\n"
         "                 With --print: nothing is written, what Save would write is\n"
         "                 printed\n"
         "      --check    whether norva.ctl is exactly what Save would write, and\n"
         "                 what a Save would leave out or change\n"
         "  -h, --help     this text\n"
         "  -V, --version  the version\n"
         "\n"
         "Exit status: 0 saved or quit, 1 a file error, 2 a usage error (or no terminal),\n"
         "128+N ended by signal N; --get: 1 the setting is not set; --set: 2 a value\n"
         "refused; --check: 1 a Save would change the file. See nvman(1).\n";
}

std::string VersionText() { return "nvman (Norva Manager) " NVMAN_VERSION "\n"; }

}  // namespace nv
