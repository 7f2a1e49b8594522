// A run of the program in a child process, for the tests that change the
// process itself: its user, its limits.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "shell/run.h"

namespace nv::test {

// What a child process reports of its run of the program.
struct ChildRun {
  bool skipped = false;
  std::string skipReason;
  ProgramResult result;
};

// Runs body in a child process and brings its result back.
ChildRun RunInChild(const std::function<ChildRun()>& body);

// The unprivileged user the tests become when they run as root.
constexpr uid_t kNobody = 65534;

// Permissions do not stop root; the child then runs as the unprivileged user
// "nobody", for whom they do. False when it cannot give up root.
bool BecomeUnprivileged();

}  // namespace nv::test
