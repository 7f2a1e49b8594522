/*
 * Runs a program on a pseudo-terminal and plays the terminal to it: what the child writes there
 * goes to a TerminalModel, whose answers to cursor queries are typed back. The constructor starts
 * the child, Pump moves the bytes that wait, and WaitFor and Wait keep calling it until a
 * condition holds or the child has ended. A descriptor below 0 is out of use, and pid_ becomes -1
 * once the child is reaped, so neither is closed or killed twice.
 */
#include "support/terminal_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"

extern char** environ;

namespace nv::test {
namespace {

// The limit of WaitFor, and of Wait before it kills the child.
constexpr int kPatienceMs = 10000;

// The environment of the child: this one with the terminal's settings.
std::vector<std::string> ChildEnvironment(const TerminalProcess::Options& o) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // These would let the surrounding terminal or locale change the result. TERM comes back only
    // when o.term is set; otherwise the child has none.
    if (name == "TERM" || name == "LANG" || name == "LC_ALL" || name == "LC_CTYPE" || name == "ESCDELAY" ||
        name == "TMUX" || name == "STY") {
      continue;
    }
    env.push_back(entry);
  }
  if (o.term) env.push_back("TERM=" + *o.term);
  env.push_back("LANG=" + o.lang);
  env.push_back("ESCDELAY=25");
  env.insert(env.end(), o.environment.begin(), o.environment.end());
  return env;
}

}  // namespace

// A signal gives 128 plus its number, as in a shell: SIGKILL, 9, becomes 137.
int ExitCode(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

TerminalProcess::TerminalProcess(Options o) : model_(o.charset, 25, 80, o.letters), answers_(o.answers) {
  model_.SetRepeats(o.repeats);
  winsize size{};
  // The size must match the model's above, or the child lays out its screen for another grid.
  size.ws_row = 25;
  size.ws_col = 80;
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  int outFds[2] = {-1, -1}, errFds[2];
  if (pipe(errFds) != 0 || (o.out == Stream::Pipe && pipe(outFds) != 0)) throw std::runtime_error("pipe failed");

  // Everything the child needs is made before the fork.
  std::vector<std::string> argStrings{o.program.string()};
  argStrings.insert(argStrings.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  // The pointers lead into argStrings, which must not change or go away before execve; envp
  // depends on envStrings in the same way.
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = ChildEnvironment(o);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dir = o.directory.string();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only the leader of a session without a terminal can take one as its controlling terminal, so
    // this comes before TIOCSCTTY.
    setsid();
    // The terminal becomes the child's only where it has a stream on it: a
    // controlling terminal that no descriptor holds would hang up at once.
    if (o.in == Stream::Terminal || o.out == Stream::Terminal) ioctl(slave, TIOCSCTTY, 0);
    const int devNull = open("/dev/null", O_RDWR);
    auto place = [&](Stream s, int fd, int pipeEnd) {
      switch (s) {
        case Stream::Terminal: dup2(slave, fd); break;
        case Stream::Pipe: dup2(pipeEnd, fd); break;
        case Stream::DevNull: dup2(devNull, fd); break;
        case Stream::Closed: break;
      }
    };
    place(o.in, STDIN_FILENO, -1);
    place(o.out, STDOUT_FILENO, outFds[1]);
    dup2(errFds[1], STDERR_FILENO);
    // Nothing else stays open, so that a closed stream is not filled by
    // another descriptor.
    for (int fd : {slave, master_, devNull, outFds[0], outFds[1], errFds[0], errFds[1]}) {
      if (fd > STDERR_FILENO) close(fd);
    }
    if (o.in == Stream::Closed) close(STDIN_FILENO);
    if (o.out == Stream::Closed) close(STDOUT_FILENO);
    if (o.errClosed) close(STDERR_FILENO);
    // Status 126 tells of a directory that cannot be entered, 127 of a program that cannot be
    // started. _exit skips the exit handlers and buffered output copied from the parent.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent gives up its copies of the child's ends; while it held them, no end of file would
  // ever arrive.
  close(slave);
  close(errFds[1]);
  errPipe_ = errFds[0];
  if (outFds[1] >= 0) {
    close(outFds[1]);
    outPipe_ = outFds[0];
  }
}

TerminalProcess::~TerminalProcess() {
  // Still positive only when Wait has not reaped the child; waitpid then keeps it from staying
  // behind as a zombie.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, outPipe_, errPipe_}) {
    if (fd >= 0) close(fd);
  }
}

// False means that every descriptor is closed; a timeout or an interrupted poll gives true, so
// callers need a limit of their own.
bool TerminalProcess::Pump(int timeoutMs) {
  pollfd fds[3];
  std::string* sinks[3];
  int n = 0;
  for (auto [fd, sink] : {std::pair{master_, &terminal_}, std::pair{outPipe_, &out_}, std::pair{errPipe_, &err_}}) {
    if (fd < 0) continue;
    fds[n] = {fd, POLLIN, 0};
    sinks[n++] = sink;
  }
  if (n == 0) return false;
  if (poll(fds, static_cast<nfds_t>(n), timeoutMs) <= 0) return true;
  for (int i = 0; i < n; ++i) {
    if (fds[i].revents == 0) continue;
    char buffer[4096];
    // One read for each ready descriptor; what exceeds 4096 bytes waits for the next call.
    const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      sinks[i]->append(buffer, static_cast<std::size_t>(got));
      if (fds[i].fd == master_) {
        model_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        // Taken even when they are not to be sent, so that they do not pile up in the model.
        const std::string answers = model_.TakeAnswers();
        if (answers_ && !answers.empty()) Type(answers);
      }
      continue;
    }
    // End of file, or EIO once the terminal has no other side any more.
    int& fd = fds[i].fd == master_ ? master_ : fds[i].fd == outPipe_ ? outPipe_ : errPipe_;
    // fd refers to the member itself, so the -1 takes it out of the next poll.
    close(fd);
    fd = -1;
  }
  return true;
}

void TerminalProcess::Type(const std::string& bytes) {
  if (master_ < 0 || write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ADD_FAILURE() << "could not type to the child";
  }
}

bool TerminalProcess::WaitFor(const std::function<bool(const TerminalModel&)>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (!ready(model_)) {
    // The condition is tested once more at the end, because the last Pump may have fulfilled it.
    if (std::chrono::steady_clock::now() > deadline || !Pump(50)) return ready(model_);
  }
  return true;
}

// Reads while it waits, since a child that fills a pipe nobody empties would block and never end.
// The result is the raw wait status, for ExitCode to decode; a later call returns the same one.
int TerminalProcess::Wait() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (pid_ > 0) {
    const pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the child did not end";
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      pid_ = -1;
      break;
    }
    Pump(20);
  }
  // The rest of its output; the terminal's side may stay readable but empty.
  while (outPipe_ >= 0 || errPipe_ >= 0) Pump(200);
  while (master_ >= 0) {
    // A round of 50 ms without new bytes ends the loop, as does the closing of the terminal.
    const std::size_t before = terminal_.size();
    Pump(50);
    if (terminal_.size() == before) break;
  }
  return status_;
}

int TerminalProcess::Kill(int signal) {
  // A child that outlives the signal is killed by Wait at its limit, and the test fails.
  if (pid_ > 0) kill(pid_, signal);
  return Wait();
}

std::string TerminalText(const TerminalModel& terminal, int row, int col1, int col2) {
  std::string text;
  // Shown gives line drawing and codeset letters as Unicode, so expected texts can be plain UTF-8.
  for (int col = col1; col <= col2; ++col) AppendUtf8(text, terminal.Shown(row, col));
  return text;
}

}  // namespace nv::test
