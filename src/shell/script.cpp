#include "shell/script.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "config/bbs_config.h"
#include "config/settings_catalogue.h"
#include "config/settings_record.h"
#include "config/text_field.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/printable.h"
#include "shell/command_line.h"
#include "shell/dry_run.h"
#include "shell/script_check.h"
#include "shell/script_settings.h"
#include "shell/session_files.h"

namespace nv {
namespace {

// ---- output ----

// A JSON string of CP437 bytes: their characters as Unicode, escaped; with
// asciiOnly every character beyond ASCII as \u too, for a terminal that
// shows no UTF-8.
std::string JsonString(std::string_view bytes, bool asciiOnly = false) {
  std::string out = "\"";
  for (const char byte : bytes) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    if (u == '"' || u == '\\') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u < 0x20 || u == 0x7F || (asciiOnly && u > 0x7F)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(u));
      out += escaped;
    } else {
      out += Cp437ToUtf8(static_cast<std::uint8_t>(byte));
    }
  }
  return out + "\"";
}

std::string JsonKind(ScriptKind kind) {
  switch (kind) {
    case ScriptKind::Node: return "node";
    case ScriptKind::Switch: return "switch";
    case ScriptKind::Archiver: return "archiver";
    case ScriptKind::Packers: return "packers";
    case ScriptKind::UnpackCommand: return "text";
    case ScriptKind::Path: return "path";
    case ScriptKind::Number: return "number";
  }
  return "";
}

// How values reach standard output: as their bytes, or as the terminal there
// shows them.
struct Shown {
  std::optional<CharsetChoice> terminal;
  std::string Value(std::string_view bytes) const {
    return terminal ? ShownOnTerminal(bytes, *terminal) : std::string(bytes);
  }
  std::string Json(std::string_view bytes) const {
    return JsonString(bytes, terminal && terminal->charset != Charset::Utf8);
  }
};

std::string JsonSetting(const NamedSetting& s, const SavedValue& value, std::int16_t mailer, const Shown& shown) {
  std::string out = "{\"name\": " + JsonString(s.name) + ", \"keyword\": " + JsonString(s.keyword) + ", \"kind\": \"" +
                    JsonKind(s.kind) + "\"";
  const bool held = s.row && BelongsToMailer(*s.row, mailer);
  out += std::string(", \"editable\": ") + (s.kind != ScriptKind::Node && !held ? "true" : "false");
  if (const std::optional<std::string> holder = MailerHolding(s)) out += ", \"heldByMailer\": " + JsonString(*holder);
  switch (s.kind) {
    case ScriptKind::Node: out += ", \"from\": \"QUICKCFG.DAT\""; break;
    case ScriptKind::Switch: out += ", \"values\": [\"Yes\", \"No\"]"; break;
    case ScriptKind::Number: out += ", \"min\": 0, \"max\": " + std::to_string(s.row->max); [[fallthrough]];
    case ScriptKind::Path:
      out += std::string(", \"mayBeEmpty\": ") + (s.row->whenEmpty == WhenEmpty::Blank ? "true" : "false");
      break;
    case ScriptKind::Archiver: {
      out += ", \"archivers\": [";
      for (int i = 1; i <= kArchivers; ++i) {
        out += (i > 1 ? ", " : "") + JsonString(Trim(kArchiverCatalogue[i].listItem));
      }
      out += "]";
      break;
    }
    case ScriptKind::Packers: out += ", \"most\": " + std::to_string(kMaxPackers); break;
    case ScriptKind::UnpackCommand: break;
  }
  if (const std::size_t width = WidthOf(s)) {
    out += ", \"width\": " + std::to_string(width) + ", \"characters\": " + JsonString(CharactersOf(s));
  }
  // A keyword line without a value is set, and empty: "bare" tells it from
  // a value, "value" null from a setting that is not set.
  if (value.bare) out += ", \"bare\": true";
  out += ", \"value\": ";
  if (!value.present) {
    out += "null";
  } else if (s.kind == ScriptKind::Packers) {
    out += "[";
    for (std::size_t i = 0; i < value.lines.size(); ++i) {
      if (i > 0) out += ", ";
      out += shown.Json(value.lines[i]);
    }
    out += "]";
  } else {
    out += shown.Json(value.lines.front());
  }
  return out + "}";
}

std::string ListText(const SessionFiles& loaded, const NodeAddresses& addresses, bool json, const Shown& shown) {
  const std::vector<NamedSetting>& settings = NamedSettings();
  std::string out;
  if (json) {
    const std::optional<std::string> mailer = MailerName(loaded.mailer);
    out += "{\n  \"mailer\": " + (mailer ? JsonString(*mailer) : std::string("null")) + ",\n  \"settings\": [\n";
    for (std::size_t i = 0; i < settings.size(); ++i) {
      out += "    " +
             JsonSetting(settings[i], ValueAsSaved(settings[i], loaded.settings, addresses), loaded.mailer, shown) +
             (i + 1 < settings.size() ? ",\n" : "\n");
    }
    return out + "  ]\n}\n";
  }
  std::size_t nameWidth = 0, keywordWidth = 0;
  for (const NamedSetting& s : settings) {
    nameWidth = std::max(nameWidth, s.name.size());
    keywordWidth = std::max(keywordWidth, s.keyword.size());
  }
  for (const NamedSetting& s : settings) {
    const SavedValue value = ValueAsSaved(s, loaded.settings, addresses);
    std::string text = "(not set)";
    if (value.present) {
      // The packers as --set Packers= takes them: parted by commas.
      text.clear();
      for (std::size_t i = 0; i < value.lines.size(); ++i) {
        if (i > 0) text += ',';
        text += shown.Value(value.lines[i]);
      }
    }
    std::string line = s.name + std::string(nameWidth + 2 - s.name.size(), ' ') + s.keyword +
                       std::string(keywordWidth + 2 - s.keyword.size(), ' ') + text;
    out += std::string(TrimRight(line)) + "\n";
  }
  return out;
}

// ---- messages ----

// A message that quotes what was typed, made safe for standard error.
struct Messages {
  TextOut& err;
  bool utf8;
  void Tell(const std::string& text) const { err << PrintableUtf8("nvman: " + text, utf8) << "\n"; }
  // A setting's value refused: "nvman: --set PointNet: why".
  void Refused(std::string_view option, const NamedSetting& setting, const std::string& why) const {
    std::string text(option);
    text += ' ';
    text += setting.name;
    text += ": ";
    text += why;
    Tell(text);
  }
};

std::string UnknownName(const std::string& option, std::string_view name) {
  return option + " '" + std::string(name) + "': no setting of that name; the settings are " + SettingNames() +
         " (in any letter case, without blanks, or their keywords)";
}

int Missing(TextOut& err, const std::filesystem::path& directory) {
  err << MissingBbsConfigLine() << "\n" << LookedForBbsConfigLine(directory);
  return kScriptFileError;
}

// ---- --set ----

struct NamedSet {
  const NamedSetting* setting;
  SetArgument argument;
};

// The --set arguments as typed: each one read, its name looked up. Every one
// that is wrong is told; false when there was one.
bool ReadSets(const std::vector<std::string>& typed, std::vector<NamedSet>& sets, const Messages& tell) {
  bool fine = true;
  for (const std::string& word : typed) {
    std::string error;
    const std::optional<SetArgument> argument = ParseSetArgument(word, error);
    if (!argument) {
      tell.Tell(error + kUsageHint);
      fine = false;
    } else if (const NamedSetting* setting = FindSetting(argument->name)) {
      sets.push_back({setting, *argument});
    } else {
      tell.Tell(UnknownName("--set", argument->name));
      fine = false;
    }
  }
  return fine;
}

// The changes tried, in order, each on what the ones before made, before
// anything is written: every refused one is told. True when all were made.
bool TrySets(SessionFiles& loaded, const std::vector<NamedSet>& sets, const std::string& option,
             const Messages& tell) {
  bool fine = true;
  for (const NamedSet& set : sets) {
    const std::string why = ApplySet(loaded.settings, loaded.mailer, *set.setting, set.argument.op, set.argument.value);
    if (!why.empty()) {
      tell.Refused(option, *set.setting, why);
      fine = false;
    }
  }
  return fine;
}

int RunSets(const ScriptRequest& request, FileSystem& files, TextOut& out, const Messages& tell,
            const std::filesystem::path& directory, const WriteGuard& guard) {
  std::vector<NamedSet> sets;
  const bool named = ReadSets(request.sets, sets, tell);
  // Nothing is written after a usage error: the lock is taken only for a
  // command that may write.
  if (named && !request.print && guard) {
    if (const int status = guard(tell.err)) return status;
  }
  SessionFiles loaded = LoadSessionFiles(files);
  if (!loaded.hasBbsConfig) return Missing(tell.err, directory);
  if (!TrySets(loaded, sets, "--set", tell) || !named) {
    tell.Tell("nothing was saved");
    return kScriptRefused;
  }
  if (request.print) return PrintSaveOf(files, loaded, out, tell.err, request.terminal);
  tell.err << SaveSettings(files, loaded.settings, loaded.controlFile);
  return kScriptDone;
}

// ---- --apply ----

// One setting a file for --apply names, with its value as given.
struct GivenSetting {
  const NamedSetting* setting;
  SavedValue value;
};

// The value of one entry of "settings": null, a string, or (the packers) a
// list of strings; "bare": true a keyword line without a value.
bool ReadGivenValue(const JsonValue& entry, SavedValue& value) {
  const JsonValue* bare = entry.Member("bare");
  if (bare && bare->kind == JsonValue::Kind::True) {
    value = {true, true, {""}};
    return true;
  }
  const JsonValue* given = entry.Member("value");
  if (!given || given->kind == JsonValue::Kind::Null) return true;
  value.present = true;
  if (given->kind == JsonValue::Kind::String) {
    value.lines.push_back(given->text);
    return true;
  }
  if (given->kind != JsonValue::Kind::Array) return false;
  for (const JsonValue& item : given->items) {
    if (item.kind != JsonValue::Kind::String) return false;
    value.lines.push_back(item.text);
  }
  return true;
}

// The settings a file in the form --list --json writes names, in its order;
// Node, which QUICKCFG.DAT gives, is passed over. Every mistake is told;
// false when there was one.
bool ReadApplyFile(const ScriptRequest& request, std::vector<GivenSetting>& given, const Messages& tell) {
  const std::string option = "--apply " + request.applyName;
  std::string error;
  const std::optional<JsonValue> root = ReadJson(request.applyText, error);
  if (!root) {
    tell.Tell(option + ": no JSON: " + error);
    return false;
  }
  const JsonValue* settings = root->Member("settings");
  if (!settings || settings->kind != JsonValue::Kind::Array) {
    tell.Tell(option + ": no \"settings\" list, as --list --json writes it");
    return false;
  }
  bool fine = true;
  for (std::size_t i = 0; i < settings->items.size(); ++i) {
    const JsonValue& entry = settings->items[i];
    const JsonValue* name = entry.Member("name");
    if (!name) name = entry.Member("keyword");
    if (!name || name->kind != JsonValue::Kind::String) {
      tell.Tell(option + ": setting " + std::to_string(i + 1) + " has no \"name\"");
      fine = false;
      continue;
    }
    const NamedSetting* setting = FindSetting(name->text);
    if (!setting) {
      tell.Tell(UnknownName(option + ":", name->text));
      fine = false;
      continue;
    }
    GivenSetting one{setting, {}};
    if (!ReadGivenValue(entry, one.value)) {
      tell.Tell(option + ": " + setting->name + ": its \"value\" is no string, list of strings or null");
      fine = false;
      continue;
    }
    if (setting->kind != ScriptKind::Node) given.push_back(std::move(one));
  }
  return fine;
}

int RunApply(const ScriptRequest& request, FileSystem& files, TextOut& out, const Messages& tell,
             const std::filesystem::path& directory, const WriteGuard& guard) {
  std::vector<GivenSetting> given;
  const bool read = ReadApplyFile(request, given, tell);
  if (read && !request.print && guard) {
    if (const int status = guard(tell.err)) return status;
  }
  SessionFiles loaded = LoadSessionFiles(files);
  if (!loaded.hasBbsConfig) return Missing(tell.err, directory);
  bool fine = read;
  for (const GivenSetting& g : given) {
    const std::string why = ApplySaved(loaded.settings, loaded.mailer, *g.setting, g.value);
    if (!why.empty()) {
      tell.Refused("--apply", *g.setting, why);
      fine = false;
    }
  }
  if (!fine) {
    tell.Tell("nothing was saved");
    return kScriptRefused;
  }
  if (request.print) return PrintSaveOf(files, loaded, out, tell.err, request.terminal);
  tell.err << SaveSettings(files, loaded.settings, loaded.controlFile);
  return kScriptDone;
}

// ---- the requests ----

int Run(const ScriptRequest& request, FileSystem& files, TextOut& out, TextOut& err,
        const std::filesystem::path& directory, const WriteGuard& guard) {
  using Action = ScriptRequest::Action;
  const Messages tell{err, request.utf8Messages};
  const Shown shown{request.terminal};
  switch (request.action) {
    case Action::Check: {
      LoadOptions options;
      options.keepControlFileText = true;
      const SessionFiles loaded = LoadSessionFiles(files, options);
      if (!loaded.hasBbsConfig) return Missing(err, directory);
      const CheckOutcome outcome = CheckControlFile(files, loaded);
      err << outcome.findings;
      return outcome.Clean() ? kScriptDone : kScriptNo;
    }
    case Action::List:
    case Action::Get: {
      const NamedSetting* wanted = nullptr;
      if (request.action == Action::Get) {
        wanted = FindSetting(request.name);
        if (!wanted) {
          tell.Tell(UnknownName("--get", request.name));
          return kScriptRefused;
        }
      }
      const SessionFiles loaded = LoadSessionFiles(files);
      if (!loaded.hasBbsConfig) return Missing(err, directory);
      // What is listed comes from a file a write in place may have left torn.
      err << InterruptedSaveRefusal(files);
      // The NODE line's addresses as a Save would write them now.
      NodeAddresses addresses;
      if (!wanted || wanted->kind == ScriptKind::Node) ReadBbsConfig(files, addresses);
      if (!wanted) return WriteOutput(out, err, ListText(loaded, addresses, request.json, shown));
      const SavedValue value = ValueAsSaved(*wanted, loaded.settings, addresses);
      if (!value.present) return kScriptNo;
      std::string text;
      for (const std::string& line : value.lines) text += shown.Value(line) + "\n";
      return WriteOutput(out, err, text);
    }
    case Action::Set: return RunSets(request, files, out, tell, directory, guard);
    case Action::Apply: return RunApply(request, files, out, tell, directory, guard);
  }
  return kScriptRefused;
}

}  // namespace

int RunScript(const ScriptRequest& request, FileSystem& files, TextOut& out, TextOut& err,
              const std::filesystem::path& directory, const WriteGuard& guard) {
  return TellingFailures(err, [&] { return Run(request, files, out, err, directory, guard); });
}

}  // namespace nv
