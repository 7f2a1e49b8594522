/*
 * Blanks the record's text through the shared member list and tells used address slots from unused
 * ones.
 */
#include "config/settings_record.h"

#include <cstdint>
#include <type_traits>

namespace nv {

void SettingsRecord::BlankTextFields() {
  ForEachMember(*this, [this](std::string_view, auto& member) {
    using Member = std::remove_cvref_t<decltype(member)>;
    // Numbers, states and addresses match neither branch and keep their values.
    if constexpr (std::is_same_v<Member, TextField>) {
      member.Clear();
    } else if constexpr (kIsTextTable<Member>) {
      // The packers stay as they are: only a PACKERS block replaces them.
      if (static_cast<const void*>(&member) == &Packers) return;
      for (std::size_t i = 1; i < member.size(); ++i) member[i].Clear();
    }
  });
}

bool IsSlotUsed(const NodeAddresses& table, int slot) {
  // The outer cast drops the carry: 1, 0, 0 and -1 add up to 65536, which becomes 0, so that slot
  // counts as unused.
  const auto sum = static_cast<std::uint16_t>(
      static_cast<std::uint16_t>(table.Zone[slot]) + static_cast<std::uint16_t>(table.Net[slot]) +
      static_cast<std::uint16_t>(table.Node[slot]) + static_cast<std::uint16_t>(table.Point[slot]));
  return sum != 0;
}

}  // namespace nv
