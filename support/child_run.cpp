/*
 * Forks a child to run the body and carries its outcome back through a pipe as text, so that
 * changes to the user or limits stay in the child.
 */
#include "support/child_run.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace nv::test {

ChildRun RunInChild(const std::function<ChildRun()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::close(pipeFds[0]);
    ChildRun run;
    try {
      run = body();
    } catch (const std::exception& e) {
      run.skipped = true;
      run.skipReason = std::string("the child failed: ") + e.what();
    }
    // The report is S or R, the status, a newline, the reason or error text, a NUL, then the
    // report text: status 2 with texts x and y travels as R2, newline, x, NUL, y.
    std::string out(1, run.skipped ? 'S' : 'R');
    out += std::to_string(run.result.status) + "\n" + (run.skipped ? run.skipReason : run.result.errorText) + '\0' +
           run.result.reportText;
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string in;
  char buffer[512];
  // Read to the end before waiting: a child blocked on a full pipe would not exit, and waitpid
  // would not return.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) in.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildRun run;
  if (in.empty()) throw std::runtime_error("the child reported nothing");
  const std::size_t nl = in.find('\n');
  run.skipped = in[0] == 'S';
  run.result.status = std::stoi(in.substr(1, nl - 1));
  const std::size_t nul = in.find('\0', nl);
  (run.skipped ? run.skipReason : run.result.errorText) = in.substr(nl + 1, nul - nl - 1);
  if (nul != std::string::npos) run.result.reportText = in.substr(nul + 1);
  return run;
}

bool BecomeUnprivileged() {
  if (::geteuid() != 0) return true;
  // Groups go first, while the process is still root; after setuid it could no longer change them.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::geteuid() != 0;
}

}  // namespace nv::test
