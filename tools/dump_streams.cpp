// dump_streams: the bytes the screen writer sends for every golden picture,
// under each charset and terminal profile, for terminals nobody here wrote
// (tests/terminals) to show.
//
// Usage: dump_streams GOLDEN_DIR OUT_DIR
//
// The frames are the golden pictures in the order of their names, then a
// page of all 256 codes in eight attributes, then the first picture again;
// each frame is the update from the one before (the first one from a
// terminal just taken over). For every profile OUT_DIR/<profile>/ holds
// NN.bin, the bytes of frame NN (Begin's bytes first in 00.bin), end.bin,
// the give-back, and profile.txt; OUT_DIR/frames.txt names the frames and
// their pictures, OUT_DIR/every_code.txt is the page of codes as a golden
// picture and every_code.codes its codes in hex, a row a line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/printable.h"
#include "platform/screen_writer.h"
#include "platform/text_screen.h"

namespace {

namespace fs = std::filesystem;
using Page = nv::TextScreen::Page;
constexpr int kRows = nv::TextScreen::kRows;
constexpr int kCols = nv::TextScreen::kCols;

struct Profile {
  const char* name;
  const char* term;
  const char* codeset;
  std::optional<nv::Charset> asked;
  bool repeat;
  const char* codec;  // the codeset as Python names it
};

const Profile kProfiles[] = {
    {"utf8", "xterm-256color", "UTF-8", std::nullopt, false, "utf-8"},
    {"utf8-rep", "xterm-256color", "UTF-8", std::nullopt, true, "utf-8"},
    {"linux", "linux", "UTF-8", std::nullopt, false, "utf-8"},
    {"cp437", "ansi", "UTF-8", std::nullopt, false, "cp437"},
    {"cp437-xterm", "xterm-256color", "UTF-8", nv::Charset::Cp437, false, "cp437"},
    {"vt100", "xterm-256color", "ANSI_X3.4-1968", std::nullopt, false, "ascii"},
    {"vt100-rep", "xterm-256color", "ANSI_X3.4-1968", std::nullopt, true, "ascii"},
    {"vt220-latin1", "vt220", "ISO-8859-1", std::nullopt, false, "latin-1"},
    {"vt100-latin9", "xterm-256color", "ISO-8859-15", std::nullopt, false, "iso8859_15"},
    {"vt100-latin2", "xterm-256color", "ISO-8859-2", std::nullopt, false, "iso8859_2"},
    {"vt100-latin5", "vt100", "ISO-8859-9", std::nullopt, false, "iso8859_9"},
    {"ascii", "xterm-256color", "UTF-8", nv::Charset::Ascii, false, "ascii"},
};

const char* CharsetName(nv::Charset c) {
  switch (c) {
    case nv::Charset::Utf8: return "utf8";
    case nv::Charset::Cp437: return "cp437";
    case nv::Charset::Cp437NoC1: return "cp437-no-c1";
    case nv::Charset::Vt100: return "vt100";
    case nv::Charset::Ascii: return "ascii";
  }
  return "";
}

// A golden picture: 25 lines of text, "--", 25 lines of attributes in hex.
bool ReadGolden(const fs::path& path, Page& page) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() < 2 * kRows + 1 || lines[kRows] != "--") return false;
  for (int row = 0; row < kRows; ++row) {
    std::string_view text = lines[row];
    const std::string& attrs = lines[kRows + 1 + row];
    if (attrs.size() < 2 * kCols) return false;
    for (int col = 0; col < kCols; ++col) {
      char32_t cp = U' ';
      const int len = text.empty() ? 0 : nv::DecodeUtf8(text, cp);
      if (len > 0) text.remove_prefix(static_cast<std::size_t>(len));
      const int code = nv::UnicodeToCp437(cp);
      page[row * kCols + col] = nv::Cell{static_cast<std::uint8_t>(code < 0 ? '?' : code),
                                         static_cast<std::uint8_t>(std::stoi(attrs.substr(2 * col, 2), nullptr, 16))};
    }
  }
  return true;
}

// Every code in eight attributes: the cell at i holds code i mod 256.
Page EveryCode() {
  constexpr std::uint8_t kAttrs[] = {0x07, 0x1F, 0x4E, 0x70, 0x0A, 0xF0, 0x8F, 0x3C};
  Page page;
  for (int i = 0; i < kRows * kCols; ++i) {
    page[i] = nv::Cell{static_cast<std::uint8_t>(i % 256), kAttrs[(i / 256) % 8]};
  }
  return page;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void WritePicture(const fs::path& dir, const Page& page) {
  std::string text, codes;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const nv::Cell& c = page[row * kCols + col];
      text += nv::Cp437ToUtf8(c.ch);
      codes += nv::HexByte(c.ch);
    }
    text += "\n";
    codes += "\n";
  }
  text += "--\n";
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) text += nv::HexByte(page[row * kCols + col].attr);
    text += "\n";
  }
  WriteFile(dir / "every_code.txt", text);
  WriteFile(dir / "every_code.codes", codes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dump_streams GOLDEN_DIR OUT_DIR\n");
    return 2;
  }
  const fs::path golden = argv[1], out = argv[2];
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(golden)) {
    if (entry.path().extension() == ".txt") pictures.push_back(entry.path());
  }
  std::sort(pictures.begin(), pictures.end());
  if (pictures.empty()) {
    std::fprintf(stderr, "dump_streams: no golden pictures in %s\n", golden.c_str());
    return 1;
  }
  fs::create_directories(out);
  WritePicture(out, EveryCode());

  struct Frame {
    std::string name;
    fs::path picture;
    Page page;
  };
  std::vector<Frame> frames;
  for (const fs::path& p : pictures) {
    Frame f{p.stem().string(), p, {}};
    if (!ReadGolden(p, f.page)) {
      std::fprintf(stderr, "dump_streams: %s is no golden picture\n", p.c_str());
      return 1;
    }
    frames.push_back(f);
  }
  frames.push_back({"every_code", out / "every_code.txt", EveryCode()});
  frames.push_back(frames.front());

  std::ostringstream index;
  for (std::size_t i = 0; i < frames.size(); ++i) index << i << " " << frames[i].name << " " << frames[i].picture.string() << "\n";
  WriteFile(out / "frames.txt", index.str());

  for (const Profile& p : kProfiles) {
    nv::TerminalFacts facts;
    facts.term = p.term;
    facts.codeset = p.codeset;
    const nv::TerminalProfile profile =
        nv::ChooseProfile(facts, {p.asked, p.repeat ? nv::RepeatChoice::Always : nv::RepeatChoice::Never});
    const fs::path dir = out / p.name;
    fs::create_directories(dir);
    std::ostringstream about;
    about << "charset=" << CharsetName(profile.charset) << " codec=" << p.codec
          << " colours=" << (profile.colours == nv::ColourDepth::Sixteen ? 16 : 8) << " repeat=" << profile.repeat
          << " term=" << p.term << "\n";
    WriteFile(dir / "profile.txt", about.str());
    nv::ScreenWriter writer(profile);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      std::string bytes = i == 0 ? writer.Begin() : "";
      bytes += writer.Update(frames[i].page, 1, 1, nv::CursorShape{6, 7});
      char name[32];
      std::snprintf(name, sizeof name, "%02zu.bin", i);
      WriteFile(dir / name, bytes);
    }
    WriteFile(dir / "end.bin", writer.End());
  }
  return 0;
}
