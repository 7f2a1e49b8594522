#include "shell/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "config/bbs_config.h"
#include "config/control_file.h"
#include "config/nvm_cfg.h"
#include "config/save_report.h"
#include "config/settings_record.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/printable.h"
#include "shell/command_line.h"
#include "shell/run.h"
#include "shell/script_check.h"
#include "shell/script_settings.h"
#include "shell/startup.h"

namespace nv {
namespace {

// ---- the files, as a session reads and saves them ----

struct LoadedFiles {
  std::int16_t mailer = kFrontDoor;  // NVM.CFG's, Front Door when there is none (nothing is made)
  SettingsRecord settings;
  ControlFileOrigin controlFile;
};

// What a session's start reads, in its order: QUICKCFG.DAT must be there (none
// when it is not), then NVM.CFG and the control file when they are.
std::optional<LoadedFiles> LoadLikeASession(FileSystem& files) {
  if (!HasBbsConfig(files)) return std::nullopt;
  LoadedFiles loaded;
  if (files.Exists("NVM.CFG")) loaded.mailer = ReadMailerChoice(files);
  if (files.Exists("NORVA.CTL")) ReadControlFileNoting(files, loaded.settings, loaded.controlFile);
  return loaded;
}

// The session's Save: the report of what it left out and how it went.
std::string SaveLikeASession(FileSystem& files, SettingsRecord& settings, const ControlFileOrigin& asRead) {
  const std::optional<bool> heldLinesLeftOut =
      asRead.read ? std::optional<bool>(!asRead.leftOut.empty()) : std::nullopt;
  return SaveReport(asRead, WriteControlFile(files, settings, heldLinesLeftOut));
}

// ---- output ----

// The text to out, or status 1 and the reason on err when it cannot be written.
int Emit(std::ostream& out, std::ostream& err, const std::string& text) {
  errno = 0;  // a stream's failed write leaves its reason there
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (out) return 0;
  const int reason = errno;
  err << "nvman: standard output could not be written"
      << (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : std::string()) << "\n";
  return 1;
}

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

std::string ListText(const LoadedFiles& loaded, const NodeAddresses& addresses, bool json) {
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
  std::optional<LoadedFiles> loaded = LoadLikeASession(files);
  if (!loaded) return Missing(err, directory);
  // Every change is tried, in order, before anything is written: one refused
  // value writes nothing, and every refused one is told.
  bool refused = false;
  for (const NamedSet& set : sets) {
    const std::string why =
        ApplySet(loaded->settings, loaded->mailer, *set.setting, set.argument.op, set.argument.value);
    if (!why.empty()) {
      err << "nvman: --set " << set.setting->name << ": " << why << "\n";
      refused = true;
    }
  }
  if (refused) {
    err << "nvman: nothing was saved\n";
    return 2;
  }
  if (print) {
    const std::string bytes = ControlFileBytes(files, loaded->settings);
    if (const int status = Emit(out, err, bytes)) return status;
    err << DryRunReport(loaded->controlFile, files.NameOnDisk(kControlFileName));
    return 0;
  }
  err << SaveLikeASession(files, loaded->settings, loaded->controlFile);
  return 0;
}

int Run(const ScriptRequest& request, FileSystem& files, std::ostream& out, std::ostream& err,
        const std::filesystem::path& directory, const WriteGuard& guard) {
  using Action = ScriptRequest::Action;
  switch (request.action) {
    case Action::Check: {
      const CheckOutcome outcome = CheckControlFile(files, directory);
      if (const int status = Emit(out, err, outcome.findings)) return status;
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
      const std::optional<LoadedFiles> loaded = LoadLikeASession(files);
      if (!loaded) return Missing(err, directory);
      // The NODE line's addresses as a Save would write them now.
      NodeAddresses addresses;
      if (!wanted || wanted->kind == ScriptKind::Node) ReadBbsConfig(files, addresses);
      if (!wanted) return Emit(out, err, ListText(*loaded, addresses, request.json));
      const SavedValue value = ValueAsSaved(*wanted, loaded->settings, addresses);
      if (!value.present) return 1;
      std::string text;
      for (const std::string& line : value.lines) text += line + "\n";
      return Emit(out, err, text);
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
  try {
    return Run(request, files, out, err, directory, guard);
  } catch (const FileError& e) {
    err << "nvman: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "nvman: " << ErrorText(e) << "\n";
    return 1;
  }
}

}  // namespace nv
