// mkquickcfg: writes a QUICKCFG.DAT of 1421 bytes (record 1 of the BBS
// configuration) that holds the given network addresses in slots 1 to 11 and
// zeros everywhere else.
//
//   mkquickcfg OUT [ADDRESS...]     ADDRESS is zone:net/node or zone:net/node.point
//
// Every number is a 16-bit signed integer (-32768 to 32767). At most 11
// addresses; none gives a file whose every slot is empty. Bad arguments print
// the usage and exit with status 2; a file that cannot be written exits with 1.
//
// The demo QUICKCFG.DAT in examples/ was made with:
//   mkquickcfg examples/QUICKCFG.DAT 2:280/1 2:4401/0 2:280/100
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/bbs_config.h"

namespace {

constexpr std::size_t kSlots = nv::kAddressSlots;

struct Address {
  std::int16_t number[4] = {0, 0, 0, 0};  // zone, net, node, point
};

// One number of the address, ending at the first character of stops (or the end).
bool TakeNumber(std::string_view& text, std::string_view stops, std::int16_t& out) {
  const std::size_t end = std::min(text.find_first_of(stops), text.size());
  const std::string_view item = text.substr(0, end);
  if (item.empty()) return false;
  const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), out);
  if (ec != std::errc() || ptr != item.data() + item.size()) return false;
  text.remove_prefix(end);
  return true;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<Address> ParseAddress(std::string_view text) {
  Address a;
  if (!TakeNumber(text, ":", a.number[0]) || !TakeChar(text, ':')) return std::nullopt;
  if (!TakeNumber(text, "/", a.number[1]) || !TakeChar(text, '/')) return std::nullopt;
  if (!TakeNumber(text, ".", a.number[2])) return std::nullopt;
  if (TakeChar(text, '.') && !TakeNumber(text, "", a.number[3])) return std::nullopt;
  if (!text.empty()) return std::nullopt;
  return a;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "mkquickcfg: %s\n"
               "usage: mkquickcfg OUT [ADDRESS...]\n"
               "  writes a QUICKCFG.DAT of %d bytes to OUT holding up to %zu addresses,\n"
               "  each zone:net/node or zone:net/node.point (numbers -32768 to 32767)\n",
               why, nv::kBbsRecordSize, kSlots);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no output file given");
  const std::string out = argv[1];
  if (static_cast<std::size_t>(argc - 2) > kSlots) return Usage("more than 11 addresses");

  nv::NodeAddresses table;
  for (int i = 2; i < argc; ++i) {
    const std::optional<Address> a = ParseAddress(argv[i]);
    if (!a) return Usage((std::string("not an address: ") + argv[i]).c_str());
    const int slot = i - 1;
    table.Zone[slot] = a->number[0];
    table.Net[slot] = a->number[1];
    table.Node[slot] = a->number[2];
    table.Point[slot] = a->number[3];
  }
  const std::string record = nv::FormatBbsConfig(table);

  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(record.data(), static_cast<std::streamsize>(record.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "mkquickcfg: %s could not be written\n", out.c_str());
    return 1;
  }
  return 0;
}
