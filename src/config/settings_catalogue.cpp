#include "config/settings_catalogue.h"

#include <array>

namespace nv {
namespace {

const std::array<std::string, 17> kSettingsItems = {
    "",
    " Node               ", " Lock               ", " Archive Statements ", " ZoneStrip          ",
    " PointNet           ", " PacketPath         ", " PacketSize         ", " Kdp-Path           ",
    " UseLog             ", " LogPath            ", " DupPath            ", " MailPath           ",
    " FilesPath          ", " ArchivePath        ", " OutboundPath       ", " QuickBBSPath       ",
};

}  // namespace

const std::string& SettingsMenuItem(int item) { return kSettingsItems.at(item); }

}  // namespace nv
