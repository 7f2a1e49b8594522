#include "shell/command_line.h"

#include <getopt.h>

#include "platform/printable.h"

namespace nv {
namespace {

// Values of the long options that have no short form.
enum : int { kCp437 = 1000, kUtf8, kPrint, kCharset, kNoRep, kNoLock, kIgnoreInterruptedSave };

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},   {"version", no_argument, nullptr, 'V'},
    {"dir", required_argument, nullptr, 'd'}, {"mono", no_argument, nullptr, 'm'},
    {"cp437", no_argument, nullptr, kCp437},  {"utf8", no_argument, nullptr, kUtf8},
    {"print", no_argument, nullptr, kPrint},  {"charset", required_argument, nullptr, kCharset},
    {"no-rep", no_argument, nullptr, kNoRep}, {"no-lock", no_argument, nullptr, kNoLock},
    {kIgnoreInterruptedSaveOption + 2, no_argument, nullptr, kIgnoreInterruptedSave},
    {nullptr, 0, nullptr, 0},
};

// ":" first: a missing argument comes back as ':' rather than '?'.
constexpr const char* kShortOptions = ":hVd:m";

// The option as typed, without a value given with "=".
std::string Typed(const std::string& word) { return word.substr(0, word.find('=')); }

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
      case kNoRep: result.repeat = false; break;
      case kCharset:
        result.charset = CharsetFromName(optarg);
        if (!result.charset) {
          result.error = "option '--charset' takes utf8, cp437, vt100 or ascii, not '" + Printable(optarg) + "'";
          return result;
        }
        break;
      // The words typed are shown as printable text: they may hold any byte.
      case ':':
        if (optopt == kCharset) {
          result.error = "option '--charset' needs a value: utf8, cp437, vt100 or ascii";
          return result;
        }
        result.error = "option '" + (word.rfind("--", 0) == 0 ? Printable(Typed(word)) : std::string("-d")) +
                       "' needs a directory";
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
  return result;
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
         "      --no-rep   never send the repeat sequence (REP), for a terminal that\n"
         "                 says it is an xterm but lacks it\n"
         "      --print    write to standard output what Save would write, without a\n"
         "                 terminal and without writing any file\n"
         "      --no-lock  start even where the lock file nvman.lock cannot be locked\n"
         "                 (a second copy could then work in the same directory)\n"
         "      --ignore-interrupted-save\n"
         "                 start although a save that wrote norva.ctl in place was\n"
         "                 interrupted, to edit the file as it is\n"
         "  -h, --help     this text\n"
         "  -V, --version  the version\n"
         "\n"
         "Exit status: 0 saved or quit, 1 a file error, 2 a usage error (or no terminal),\n"
         "128+N ended by signal N. See nvman(1).\n";
}

std::string VersionText() { return "nvman (Norva Manager) " NVMAN_VERSION "\n"; }

}  // namespace nv
