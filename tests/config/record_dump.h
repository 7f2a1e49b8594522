// A readable picture of a settings record for test failures: one line per set
// text field (trailing blanks removed) in the record's order, the Yes/No
// states and the packer count, then the packers in use.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "config/settings_catalogue.h"
#include "config/settings_record.h"

namespace nv::test {

inline std::vector<std::string> DumpRecord(const SettingsRecord& r) {
  std::vector<std::string> out;
  auto field = [&out](const std::string& name, const TextField& f) {
    if (f.IsSet()) out.push_back(name + "=" + std::string(TrimRight(f.Text())));
  };
  ForEachMember(r, [&](std::string_view name, const auto& member) {
    using Member = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, TextField>) {
      field(std::string(name), member);
    } else if constexpr (kIsTextTable<Member>) {
      // The packers follow the count, below.
      if (static_cast<const void*>(&member) == &r.Packers) return;
      for (std::size_t i = 1; i < member.size(); ++i) field(std::string(name) + std::to_string(i), member[i]);
    }
  });
  std::string states = "states ";
  for (const Setting& s : kSettings) {
    if (s.state) states += std::to_string(r.*(s.state));
  }
  out.push_back(states + " packers " + std::to_string(r.PackerCount));
  for (int i = 1; i <= r.PackerCount && i <= kMaxPackers; ++i) {
    out.push_back("Packers" + std::to_string(i) + "=[" + std::string(TrimRight(r.Packers[i].Text())) + "]");
  }
  return out;
}

}  // namespace nv::test
