/*
 * Start forks the program with its output streams on pipes, and the waiting methods drain those
 * pipes into m_out and m_err. A descriptor of -1 marks a stream that is closed, which is how the
 * read loops know when to stop. Finish and FinishWithin read until both streams are closed, then
 * Reap collects the exit status and keeps it, so a later call returns it without a second waitpid.
 */
#include "tests/cli/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

ChildProcess::ChildProcess(const std::vector<std::string>& args, bool ignorePipeSignal)
    : ChildProcess(ZENTROVAR_CLI_PATH, args, ignorePipeSignal) {}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::vector<int>& ignored) {
  Start(ZENTROVAR_CLI_PATH, args, ignored);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           bool ignorePipeSignal) {
  Start(program, args, ignorePipeSignal ? std::vector<int>{SIGPIPE} : std::vector<int>{});
}

void ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<int>& ignored) {
  int out[2], err[2];
  // A failure here or at the second pipe leaves m_pid at -1, so Started() is false and Finish
  // returns -1.
  if (pipe(out) != 0) return;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  // Everything exec needs is built before fork: the child only calls
  // async-signal-safe functions.
  std::vector<std::string> argv_strings;
  argv_strings.push_back(program);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into argv_strings, which must not change from here until execv.
  for (std::string& arg : argv_strings) argv.push_back(&arg[0]);
  argv.push_back(nullptr);

  m_pid = fork();
  if (m_pid == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // If the child kept a read end of its own, its writes would not fail after CloseStdout.
    close(out[0]);
    close(err[0]);
    // The test process may block or ignore these; the program starts clean.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
    // Comes after the reset to SIG_DFL, which would otherwise undo it. Ignored signals stay
    // ignored across exec.
    for (const int signal : ignored) ::signal(signal, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives exec too, so a signal blocked in the test would stay blocked in the
    // program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  // While the parent held a write end, reading the pipe would never reach its end.
  close(out[1]);
  close(err[1]);
  m_outFd = out[0];
  m_errFd = err[0];
  if (m_pid < 0) {
    close(m_outFd);
    close(m_errFd);
    m_outFd = m_errFd = -1;
  }
}

ChildProcess::~ChildProcess() {
  if (m_pid > 0 && !m_finished) {
    kill(m_pid, SIGKILL);
    Finish();
  }
}

bool ChildProcess::ReadSome(int* fd, std::string* into) {
  char buffer[4096];
  const ssize_t n = read(*fd, buffer, sizeof buffer);
  if (n > 0) {
    into->append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  // Nothing was read, but the stream is still open, so the caller tries again.
  if (n < 0 && errno == EINTR) return true;
  close(*fd);
  *fd = -1;
  return false;
}

// Looks through the text already read before reading more, so a line that came earlier matches at
// once. Only lines ended by a newline count: with prefix "ready", the text "rea" or "ready" alone
// keeps it reading.
bool ChildProcess::WaitForLine(int* fd, std::string* text, const std::string& prefix) {
  for (;;) {
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text->find('\n', start)) != std::string::npos;
         start = end + 1) {
      if (text->compare(start, prefix.size(), prefix) == 0) return true;
    }
    if (*fd < 0 || !ReadSome(fd, text)) return false;
  }
}

bool ChildProcess::WaitForStdoutLine(const std::string& prefix) {
  return WaitForLine(&m_outFd, &m_out, prefix);
}

bool ChildProcess::WaitForStderrLine(const std::string& prefix) {
  return WaitForLine(&m_errFd, &m_err, prefix);
}

void ChildProcess::Signal(int signal) {
  if (m_pid > 0) kill(m_pid, signal);
}

void ChildProcess::CloseStdout() {
  if (m_outFd >= 0) close(m_outFd);
  m_outFd = -1;
}

bool ChildProcess::ReadStreams(int timeoutMs) {
  pollfd fds[2];
  nfds_t count = 0;
  if (m_outFd >= 0) fds[count++] = pollfd{m_outFd, POLLIN, 0};
  if (m_errFd >= 0) fds[count++] = pollfd{m_errFd, POLLIN, 0};
  const int ready = poll(fds, count, timeoutMs);
  if (ready < 0) return errno == EINTR;
  for (nfds_t i = 0; i < count; ++i) {
    // A hangup without data also sets revents; the read then finds the end and closes the
    // descriptor.
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == m_outFd) {
      ReadSome(&m_outFd, &m_out);
    } else {
      ReadSome(&m_errFd, &m_err);
    }
  }
  return true;
}

// Turns the wait status into a single number: an exit with 3 gives 3, an end by SIGKILL (9) gives
// 137.
int ChildProcess::Reap() {
  int status = 0;
  while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_finished = true;
  m_waitStatus = status;
  m_status = -1;
  if (WIFEXITED(status)) m_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) m_status = 128 + WTERMSIG(status);
  return m_status;
}

int ChildProcess::Finish() {
  if (m_pid <= 0) return -1;
  if (m_finished) return m_status;
  // Both streams are drained together, since a program blocked on one full pipe would never close
  // the other.
  while ((m_outFd >= 0 || m_errFd >= 0) && ReadStreams(-1)) {
  }
  return Reap();
}

bool ChildProcess::FinishWithin(std::chrono::milliseconds limit, int* status) {
  if (m_pid <= 0) return false;
  if (m_finished) {
    *status = m_status;
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (m_outFd >= 0 || m_errFd >= 0) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as expired. A poll that times
    // out returns true, and the next round then finds no time left.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadStreams(static_cast<int>(left.count()))) return false;
  }
  *status = Reap();
  return true;
}

int ChildProcess::Kill() {
  Signal(SIGKILL);
  return Finish();
}

RunResult RunCli(const std::vector<std::string>& args) {
  ChildProcess child(args);
  const int status = child.Finish();
  return RunResult{status, child.Stdout(), child.Stderr()};
}
