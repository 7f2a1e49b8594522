// --apply on any bytes, on a board of its own in memory: it must not crash;
// it refuses (status 2) and leaves the control file as it was, or saves
// (status 0) a file whose own JSON, applied to the board as it was, saves
// the same file again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/bbs_config.h"
#include "platform/text_out.h"
#include "shell/script.h"
#include "support/memory_files.h"

namespace {

void Broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "broken property: %s: %s\n", what, detail.c_str());
  std::abort();
}

const std::string kBoard =
    "; a board\r\nLOGPATH C:\\LOG\r\nArchiver Pkzip /mex\r\nZIP  pkunzip -o\r\nLOCK\r\nPOINTNET 4401\r\nBOSSNODE\r\n"
    "PACKERS\r\nZIP 2:280/9\r\nENDPACKERS\r\nMAILPATH\r\n";

void Board(nv::test::MemoryFiles& files) {
  files.Put("QUICKCFG.DAT", std::string(nv::kBbsRecordSize, '\0'));
  files.Put("NVM.CFG", " 2 \r\n");
  files.Put("norva.ctl", kBoard);
}

int Run(nv::test::MemoryFiles& files, nv::ScriptRequest request, std::string* out = nullptr) {
  nv::TextCollector printed, told;
  const int status = nv::RunScript(request, files, printed, told, "data");
  if (out) *out = printed.Text();
  return status;
}

nv::ScriptRequest Apply(std::string text) {
  nv::ScriptRequest r;
  r.action = nv::ScriptRequest::Action::Apply;
  r.applyName = "fuzz.json";
  r.applyText = std::move(text);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  nv::test::MemoryFiles files;
  Board(files);
  const int status = Run(files, Apply(input));
  if (status == nv::kScriptRefused) {
    if (files.Contents("norva.ctl") != kBoard) Broken("a refused --apply wrote the control file", input);
    return 0;
  }
  if (status != nv::kScriptDone) Broken("a status other than saved or refused", std::to_string(status));

  // The saved file's JSON, applied to the board as it was, saves that file again.
  const std::string saved = files.Contents("norva.ctl");
  nv::ScriptRequest list;
  list.action = nv::ScriptRequest::Action::List;
  list.json = true;
  std::string json;
  if (Run(files, list, &json) != nv::kScriptDone) Broken("--list --json of a saved file", saved);
  nv::test::MemoryFiles again;
  Board(again);
  if (Run(again, Apply(json)) != nv::kScriptDone) Broken("the JSON of a saved file is refused", json);
  if (again.Contents("norva.ctl") != saved) Broken("the JSON of a saved file saves another file", json);
  return 0;
}
