// The settings record: the program's one in-memory copy of the control file's
// settings, and the system's network addresses from the BBS configuration.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "config/text_field.h"

namespace nv {

constexpr int kArchivers = 7;     // ArcCommands 1..7: Arc, Arj, Lharc, Pak, Pkpak, Zip, Zoo
constexpr int kMaxPackers = 20;   // Packers 1..20
constexpr int kAddressSlots = 11; // AddressTable 1..11

constexpr std::int16_t kNo = 1;
constexpr std::int16_t kYes = 2;

// The system's addresses: slots 1..11 of zone, net, node and point.
struct NodeAddresses {
  // Index 0 exists but is never used.
  std::array<std::int16_t, kAddressSlots + 1> Zone{}, Net{}, Node{}, Point{};
  // Read from QUICKCFG.DAT during this run (and not merely blank).
  bool fromFile = false;
};

// Index 0 of every table exists but is never used, so that the numbers of
// the code are the numbers the menus and the files count by.
struct SettingsRecord {
  TextField NodeLine{255};
  TextField LockLine{4};
  TextField Archiver{25};
  TextField ZoneStripLine{9};
  std::array<TextField, kArchivers + 1> ArcCommands = MakeTable<kArchivers + 1>(30);
  TextField PointNet{14};
  TextField BossNode{8};
  TextField PacketPath{50};
  TextField PacketSize{16};
  TextField KdpPath{50};
  TextField UseLogLine{6};
  TextField LogPath{50};
  TextField DupPath{50};
  TextField MailPath{50};
  TextField FilesPath{50};
  TextField ArchivePath{50};
  TextField QuickBBSPath{50};
  TextField OutboundPath{50};
  std::array<TextField, kMaxPackers + 1> Packers = MakeTable<kMaxPackers + 1>(35);
  std::int16_t PackerCount = 0;

  std::int16_t LockState = kNo;
  std::int16_t ZoneStripState = kNo;
  std::int16_t UseLogState = kNo;

  NodeAddresses AddressTable;

  // Every text field and ArcCommands entry blank; Packers and PackerCount untouched.
  // (Each Yes/No state follows from its switch's line: DeriveStates, beside
  // the settings that say which line is whose.)
  void BlankTextFields();

 private:
  template <std::size_t N>
  static std::array<TextField, N> MakeTable(std::size_t width) {
    return [width]<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<TextField, N>{((void)I, TextField(width))...};
    }(std::make_index_sequence<N>{});
  }
};

// Calls visit(name, member) for every member of the record, in the record's
// order: a TextField, one of the two tables of them (ArcCommands, Packers), a
// std::int16_t (PackerCount, the states) or the NodeAddresses. This is the one
// list of the record's members: blanking and the tests' invariants, dumps and
// read-back checks go through it, and a test counts the record's members to
// fail when one is missing here.
template <class Record, class Visit>
  requires std::same_as<std::remove_const_t<Record>, SettingsRecord>
void ForEachMember(Record& r, Visit&& visit) {
  visit(std::string_view("NodeLine"), r.NodeLine);
  visit(std::string_view("LockLine"), r.LockLine);
  visit(std::string_view("Archiver"), r.Archiver);
  visit(std::string_view("ZoneStripLine"), r.ZoneStripLine);
  visit(std::string_view("ArcCommands"), r.ArcCommands);
  visit(std::string_view("PointNet"), r.PointNet);
  visit(std::string_view("BossNode"), r.BossNode);
  visit(std::string_view("PacketPath"), r.PacketPath);
  visit(std::string_view("PacketSize"), r.PacketSize);
  visit(std::string_view("KdpPath"), r.KdpPath);
  visit(std::string_view("UseLogLine"), r.UseLogLine);
  visit(std::string_view("LogPath"), r.LogPath);
  visit(std::string_view("DupPath"), r.DupPath);
  visit(std::string_view("MailPath"), r.MailPath);
  visit(std::string_view("FilesPath"), r.FilesPath);
  visit(std::string_view("ArchivePath"), r.ArchivePath);
  visit(std::string_view("QuickBBSPath"), r.QuickBBSPath);
  visit(std::string_view("OutboundPath"), r.OutboundPath);
  visit(std::string_view("Packers"), r.Packers);
  visit(std::string_view("PackerCount"), r.PackerCount);
  visit(std::string_view("LockState"), r.LockState);
  visit(std::string_view("ZoneStripState"), r.ZoneStripState);
  visit(std::string_view("UseLogState"), r.UseLogState);
  visit(std::string_view("AddressTable"), r.AddressTable);
}

// True for the type of a table of text fields (ArcCommands, Packers).
template <class T>
inline constexpr bool kIsTextTable = false;
template <std::size_t N>
inline constexpr bool kIsTextTable<std::array<TextField, N>> = true;

// A slot is used when its four numbers, added as 16-bit integers with
// wrap-around, are not 0.
bool IsSlotUsed(const NodeAddresses& table, int slot);

}  // namespace nv
