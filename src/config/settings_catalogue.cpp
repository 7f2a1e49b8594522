#include "config/settings_catalogue.h"

#include <stdexcept>
#include <string>

#include "config/text_field.h"

namespace nv {

using R = SettingsRecord;
using K = SettingKind;
constexpr WhenEmpty kKeep = WhenEmpty::KeepKeyword;
constexpr WhenEmpty kBlank = WhenEmpty::Blank;

// clang-format off
const std::array<Setting, 16> kSettings = {{
    {1,  " Node               ", "NODE",         &R::NodeLine,      K::NodeAddresses,     1},
    {2,  " Lock               ", "LOCK",         &R::LockLine,      K::Switch,            2,  kBlank, 0, 0, &R::LockState, 36},
    {3,  " Archive Statements ", "",             nullptr,           K::ArchiveStatements, 0},
    {4,  " ZoneStrip          ", "ZONESTRIP",    &R::ZoneStripLine, K::Switch,            5,  kBlank, 0, 0, &R::ZoneStripState, 34},
    {5,  " PointNet           ", "POINTNET",     &R::PointNet,      K::Number,            7,  kBlank, 32767},
    {6,  " PacketPath         ", "PACKETPATH",   &R::PacketPath,    K::Path,              8},
    {7,  " PacketSize         ", "PACKETSIZE",   &R::PacketSize,    K::Number,            18, kBlank, 999, kBinkley},
    {8,  " Kdp-Path           ", "KDP-PATH",     &R::KdpPath,       K::Path,              9},
    {9,  " UseLog             ", "USELOG",       &R::UseLogLine,    K::Switch,            10, kBlank, 0, 0, &R::UseLogState, 35},
    {10, " LogPath            ", "LOGPATH",      &R::LogPath,       K::Path,              11},
    {11, " DupPath            ", "DUPPATH",      &R::DupPath,       K::Path,              12},
    {12, " MailPath           ", "MAILPATH",     &R::MailPath,      K::Path,              13, kKeep},
    {13, " FilesPath          ", "FILESPATH",    &R::FilesPath,     K::Path,              14, kKeep},
    {14, " ArchivePath        ", "ARCHIVEPATH",  &R::ArchivePath,   K::Path,              15, kKeep},
    {15, " OutboundPath       ", "OUTBOUNDPATH", &R::OutboundPath,  K::Path,              16, kKeep, 0, kFrontDoor},
    {16, " QuickBBSPath       ", "QUICKBBSPATH", &R::QuickBBSPath,  K::Path,              17, kKeep},
}};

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
  return (blankRecord.*field).Width() - keyword.size() - 1;
}

const Setting& SettingOfItem(int item) {
  if (item < 1 || item > static_cast<int>(kSettings.size())) {
    throw std::out_of_range("no settings item " + std::to_string(item));
  }
  return kSettings[static_cast<std::size_t>(item - 1)];
}

bool BelongsToMailer(const Setting& setting, std::int16_t mailer) {
  return setting.ownedByMailer != 0 && setting.ownedByMailer == mailer;
}

}  // namespace nv
