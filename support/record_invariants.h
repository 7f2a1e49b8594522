// The invariants of the settings record and the program state that every
// screen must keep, whatever keys it is given or file it has read: every text
// field exactly its width, PackerCount 0..20, the Yes/No states 1 or 2, the
// menu-bar item 1..3; and what a save must carry over. The record's members
// come from ForEachMember and its switches from the settings catalogue, so
// that a setting added there is checked here too. Header only and free of the
// test framework, so that the fuzz targets use it too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/program.h"
#include "config/control_file.h"
#include "config/settings_catalogue.h"
#include "config/settings_record.h"

namespace nv::test {

// Calls visit(name, field) for every text field of the record in its order,
// the entries 1.. of its tables included ("ArcCommands 3"); a table's entry 0,
// which nothing uses, is left out.
template <class Record, class Visit>
void ForEachTextField(Record& r, Visit&& visit) {
  ForEachMember(r, [&visit](std::string_view name, auto& member) {
    using Member = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, TextField>) {
      visit(std::string(name), member);
    } else if constexpr (kIsTextTable<Member>) {
      for (std::size_t i = 1; i < member.size(); ++i) visit(std::string(name) + " " + std::to_string(i), member[i]);
    }
  });
}

// The text field number k (from 0) in the order ForEachTextField gives.
inline TextField& NthTextField(SettingsRecord& r, std::size_t k) {
  TextField* found = nullptr;
  std::size_t at = 0;
  ForEachTextField(r, [&](const std::string&, TextField& f) {
    if (at++ == k) found = &f;
  });
  return *found;
}

// The names ForEachTextField gives, in its order.
inline std::vector<std::string> TextFieldNames() {
  std::vector<std::string> names;
  const SettingsRecord blank;
  ForEachTextField(blank, [&names](const std::string& name, const TextField&) { names.push_back(name); });
  return names;
}

// The row of the Yes/No switch whose state or line this member is, or none.
inline const Setting* SwitchOf(const SettingsRecord& r, const void* member) {
  for (const Setting& s : kSettings) {
    if (s.state && (member == &(r.*(s.state)) || member == &(r.*(s.field)))) return &s;
  }
  return nullptr;
}

// The first broken invariant of the record, or an empty text when none is.
inline std::string RecordInvariantFault(const SettingsRecord& r) {
  // The widths the fields have in a record as it is made.
  static const std::vector<std::size_t> kWidths = [] {
    std::vector<std::size_t> widths;
    const SettingsRecord blank;
    ForEachTextField(blank, [&widths](const std::string&, const TextField& f) { widths.push_back(f.Width()); });
    return widths;
  }();
  std::string fault;
  std::size_t at = 0;
  ForEachTextField(r, [&](const std::string& name, const TextField& f) {
    const std::size_t want = kWidths[at++];
    if (fault.empty() && f.Text().size() != want) {
      fault = name + " is " + std::to_string(f.Text().size()) + " characters wide, not " + std::to_string(want);
    }
  });
  if (!fault.empty()) return fault;
  if (r.PackerCount < 0 || r.PackerCount > kMaxPackers) return "PackerCount is " + std::to_string(r.PackerCount);
  ForEachMember(r, [&](std::string_view name, const auto& member) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, std::int16_t>) {
      if (fault.empty() && SwitchOf(r, &member) && member != kNo && member != kYes) {
        fault = std::string(name) + " is " + std::to_string(member);
      }
    }
  });
  return fault;
}

// The record's invariants and the menu-bar item 1..3.
inline std::string ProgramInvariantFault(const Program& p) {
  std::string fault = RecordInvariantFault(p.Settings);
  if (fault.empty() && (p.MenuBarItem < 1 || p.MenuBarItem > 3)) {
    fault = "MenuBarItem is " + std::to_string(p.MenuBarItem);
  }
  return fault;
}

// What a save must carry over of the record, as lines: every text field the
// writer writes (a switch is written by its state, not its line), the numbers
// and the packers in use. The addresses are left out: a save takes them from
// QUICKCFG.DAT.
inline std::vector<std::string> SavedPart(const SettingsRecord& r) {
  std::vector<std::string> out;
  ForEachMember(r, [&](std::string_view name, const auto& member) {
    using Member = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, TextField>) {
      if (!SwitchOf(r, &member)) out.push_back(std::string(name) + "=" + member.Text());
    } else if constexpr (kIsTextTable<Member>) {
      const bool packers = static_cast<const void*>(&member) == &r.Packers;
      const std::size_t used = packers ? static_cast<std::size_t>(std::max<int>(0, r.PackerCount)) : member.size() - 1;
      for (std::size_t i = 1; i <= used && i < member.size(); ++i) {
        out.push_back(std::string(name) + " " + std::to_string(i) + "=" + member[i].Text());
      }
    } else if constexpr (std::is_same_v<Member, std::int16_t>) {
      out.push_back(std::string(name) + "=" + std::to_string(member));
    }
  });
  return out;
}

// True when b, read back from the file saved from a, holds every setting a
// save must carry over.
inline bool SameSavedSettings(const SettingsRecord& a, const SettingsRecord& b) { return SavedPart(a) == SavedPart(b); }

// The first fault of a saved control file, or an empty text when it has none:
// it must read back to the same bytes and, when saved is given, to a record
// that holds every setting saved carried.
inline std::string SavedControlFileFault(std::string_view contents, const SettingsRecord* saved) {
  SettingsRecord back;
  ParseControlFile(contents, back);
  if (FormatControlFile(back) != contents) return "the saved control file does not read back to the same file";
  if (saved && !SameSavedSettings(*saved, back)) return "the saved control file reads back to another record";
  return {};
}

}  // namespace nv::test
