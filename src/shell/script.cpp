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
#include "platform/printable.h"
#include "shell/command_line.h"
#include "shell/dry_run.h"
#include "shell/script_check.h"
#include "shell/script_settings.h"
#include "shell/session_files.h"
#include "shell/startup.h"

namespace nv {
namespace {

// ---- output ----

// A JSON string of CP437 bytes: their characters as Unicode, escaped.
std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : Cp437StringToUtf8(std::string(bytes))) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
      out += escaped;
    } else {
      out += c;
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

std::string JsonSetting(const NamedSetting& s, const SavedValue& value, std::int16_t mailer) {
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
  out += ", \"value\": ";
  if (!value.present) {
    out += "null";
  } else if (s.kind == ScriptKind::Packers) {
    out += "[";
    for (std::size_t i = 0; i < value.lines.size(); ++i) out += (i > 0 ? ", " : "") + JsonString(value.lines[i]);
    out += "]";
  } else {
    out += JsonString(value.lines.front());
  }
  return out + "}";
}

std::string ListText(const SessionFiles& loaded, const NodeAddresses& addresses, bool json) {
  const std::vector<NamedSetting>& settings = NamedSettings();
  std::string out;
  if (json) {
    const std::optional<std::string> mailer = MailerName(loaded.mailer);
    out += "{\n  \"mailer\": " + (mailer ? JsonString(*mailer) : std::string("null")) + ",\n  \"settings\": [\n";
    for (std::size_t i = 0; i < settings.size(); ++i) {
      out += "    " + JsonSetting(settings[i], ValueAsSaved(settings[i], loaded.settings, addresses), loaded.mailer) +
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
    std::string shown = "(not set)";
    if (value.present) {
      // The packers as --set Packers= takes them: parted by commas.
      shown.clear();
      for (std::size_t i = 0; i < value.lines.size(); ++i) shown += (i > 0 ? "," : "") + value.lines[i];
    }
    std::string line = s.name + std::string(nameWidth + 2 - s.name.size(), ' ') + s.keyword +
                       std::string(keywordWidth + 2 - s.keyword.size(), ' ') + shown;
    out += std::string(TrimRight(line)) + "\n";
  }
  return out;
}

// ---- the requests ----

std::string UnknownName(const std::string& option, std::string_view name) {
  return "nvman: " + option + " '" + Printable(name) + "': no setting of that name; the settings are " +
         SettingNames() + " (in any letter case, without blanks, or their keywords)\n";
}

int Missing(std::ostream& err, const std::filesystem::path& directory) {
  err << MissingBbsConfigLine() << "\n" << LookedForBbsConfigLine(directory);
  return 1;
}

struct NamedSet {
  const NamedSetting* setting;
  SetArgument argument;
};

int RunSets(const std::vector<NamedSet>& sets, bool print, FileSystem& files, std::ostream& out, std::ostream& err,
            const std::filesystem::path& directory) {
  SessionFiles loaded = LoadSessionFiles(files);
  if (!loaded.hasBbsConfig) return Missing(err, directory);
  // Every change is tried, in order, before anything is written: one refused
  // value writes nothing, and every refused one is told.
  bool refused = false;
  for (const NamedSet& set : sets) {
    const std::string why = ApplySet(loaded.settings, loaded.mailer, *set.setting, set.argument.op, set.argument.value);
    if (!why.empty()) {
      err << "nvman: --set " << set.setting->name << ": " << why << "\n";
      refused = true;
    }
  }
  if (refused) {
    err << "nvman: nothing was saved\n";
    return 2;
  }
  if (print) return PrintSaveOf(files, loaded, out, err);
  err << SaveSettings(files, loaded.settings, loaded.controlFile);
  return 0;
}

int Run(const ScriptRequest& request, FileSystem& files, std::ostream& out, std::ostream& err,
        const std::filesystem::path& directory, const WriteGuard& guard) {
  using Action = ScriptRequest::Action;
  switch (request.action) {
    case Action::Check: {
      const CheckOutcome outcome = CheckControlFile(files, directory);
      if (const int status = WriteOutput(out, err, outcome.findings)) return status;
      return outcome.Clean() ? 0 : 1;
    }
    case Action::List:
    case Action::Get: {
      const NamedSetting* wanted = nullptr;
      if (request.action == Action::Get) {
        wanted = FindSetting(request.name);
        if (!wanted) {
          err << UnknownName("--get", request.name);
          return 2;
        }
      }
      const SessionFiles loaded = LoadSessionFiles(files);
      if (!loaded.hasBbsConfig) return Missing(err, directory);
      // What is listed comes from a file a write in place may have left torn.
      err << InterruptedSaveRefusal(files);
      // The NODE line's addresses as a Save would write them now.
      NodeAddresses addresses;
      if (!wanted || wanted->kind == ScriptKind::Node) ReadBbsConfig(files, addresses);
      if (!wanted) return WriteOutput(out, err, ListText(loaded, addresses, request.json));
      const SavedValue value = ValueAsSaved(*wanted, loaded.settings, addresses);
      if (!value.present) return 1;
      std::string text;
      for (const std::string& line : value.lines) text += line + "\n";
      return WriteOutput(out, err, text);
    }
    case Action::Set: {
      std::vector<NamedSet> sets;
      for (const std::string& typed : request.sets) {
        std::string error;
        const std::optional<SetArgument> argument = ParseSetArgument(typed, error);
        if (!argument) {
          err << "nvman: " << error << kUsageHint << "\n";
          return 2;
        }
        const NamedSetting* setting = FindSetting(argument->name);
        if (!setting) {
          err << UnknownName("--set", argument->name);
          return 2;
        }
        sets.push_back({setting, *argument});
      }
      if (!request.print && guard) {
        if (const int status = guard(err)) return status;
      }
      return RunSets(sets, request.print, files, out, err, directory);
    }
  }
  return 2;
}

}  // namespace

int RunScript(const ScriptRequest& request, FileSystem& files, std::ostream& out, std::ostream& err,
              const std::filesystem::path& directory, const WriteGuard& guard) {
  return TellingFailures(err, [&] { return Run(request, files, out, err, directory, guard); });
}

}  // namespace nv
