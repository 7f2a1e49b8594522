/*
 * Looks up settings rows by menu number, name or keyword, and works out value widths and switch
 * states through the member pointers a row carries.
 */
#include "config/settings_catalogue.h"

#include <stdexcept>
#include <string>

#include "config/text_field.h"

namespace nv {

// clang-format off
const std::array<ArchiverFacts, kArchivers + 1> kArchiverCatalogue = {{
    {"",        "",                 "",                 ""},
    {" Arc   ", " Pak m -C       ", " Pak e /WA      ", "ARC "},
    {" Arj   ", " Arj m jm       ", " Arj e          ", "ARJ"},
    {" Lharc ", " Lha m          ", " Lha E /M       ", "LHARC"},
    {" Pak   ", " Pak m          ", " Pak e /WA      ", "PAK"},
    {" Pkpak ", " Pkpak -OCT -M  ", " Pkunpak /R     ", "PKPAK"},
    {" Zip   ", " Pkzip /mex     ", " Pkunzip /ON    ", "ZIP"},
    {" Zoo   ", " Zoo mh         ", " Zoo EO         ", "ZOO"},
}};
// clang-format on

std::string_view Setting::Name() const { return Trim(menuText); }

std::size_t Setting::ValueWidth() const {
  static const SettingsRecord blankRecord;
  // Widths are fixed when a field is built, so a blank record serves: PointNet gives 14 - 8 - 1 =
  // 5, room for 32767. The row must have a field.
  return (blankRecord.*field).Width() - keyword.size() - 1;
}

const Setting& SettingOfItem(int item) {
  if (item < 1 || item > static_cast<int>(kSettings.size())) {
    throw std::out_of_range("no settings item " + std::to_string(item));
  }
  return kSettings[static_cast<std::size_t>(item - 1)];
}

const Setting& SettingNamed(std::string_view name) {
  for (const Setting& s : kSettings) {
    if (s.Name() == name) return s;
  }
  throw std::out_of_range("no setting called " + std::string(name));
}

const Setting* SettingOfKeyword(std::string_view keyword) {
  for (const Setting& s : kSettings) {
    // The Archive Statements row has no field and an empty keyword; without the field test an
    // empty keyword would return it.
    if (s.field && s.keyword == keyword) return &s;
  }
  return nullptr;
}

bool BelongsToMailer(const Setting& setting, std::int16_t mailer) {
  return setting.ownedByMailer != 0 && setting.ownedByMailer == mailer;
}

void DeriveStates(SettingsRecord& record) {
  for (const Setting& s : kSettings) {
    // A row with a state must also have a field. A blank line sets the state to No, whatever it
    // held before.
    if (s.state) record.*(s.state) = (record.*(s.field)).IsSet() ? kYes : kNo;
  }
}

}  // namespace nv
