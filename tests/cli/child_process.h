// Runs the built zentrovar-cli as a child process with its output streams on
// pipes, for the tests that need the real program: exit statuses and signals.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class ChildProcess {
 public:
  // Starts the program with args (without the program name); stdin is
  // /dev/null, stdout and stderr are pipes. SIGINT, SIGTERM and SIGHUP start
  // at their default actions; SIGPIPE too, or ignored when ignorePipeSignal
  // (as a parent that ignores it passes that on).
  explicit ChildProcess(const std::vector<std::string>& args, bool ignorePipeSignal = false);
  // The program with the signals in ignored ignored, as nohup leaves SIGHUP.
  ChildProcess(const std::vector<std::string>& args, const std::vector<int>& ignored);
  // Another program, by its path, under the same rules.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               bool ignorePipeSignal = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }

  // Reads stdout until it holds a full line that begins with prefix;
  // false when stdout ended first.
  bool WaitForStdoutLine(const std::string& prefix);
  // The same on stderr; stdout is not read meanwhile, so the program must
  // not fill it.
  bool WaitForStderrLine(const std::string& prefix);

  void Signal(int signal);

  // Closes the test's end of stdout: the program's next write to it fails.
  void CloseStdout();

  // Reads both streams to their end and waits for the exit; the exit status,
  // or 128 + the signal that ended the process.
  int Finish();

  // Finish, for at most limit: false when the program still runs then (what
  // it wrote so far is kept; Finish or Kill may follow). The end is seen as
  // both streams closing, which the program does only by ending.
  bool FinishWithin(std::chrono::milliseconds limit, int* status);

  // Ends a program that outlived its bound: SIGKILL, then Finish.
  int Kill();

  // The end as waitpid reported it (after Finish): tells a program that
  // exited with 128 + n from one that signal n ended.
  int WaitStatus() const { return m_waitStatus; }

  const std::string& Stdout() const { return m_out; }
  const std::string& Stderr() const { return m_err; }

 private:
  void Start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<int>& ignored);
  bool ReadSome(int* fd, std::string* into);
  bool WaitForLine(int* fd, std::string* text, const std::string& prefix);
  // Reads whichever stream has data, waiting at most timeoutMs (-1: no
  // limit); false when the wait failed.
  bool ReadStreams(int timeoutMs);
  int Reap();

  pid_t m_pid = -1;
  int m_outFd = -1;
  int m_errFd = -1;
  std::string m_out;
  std::string m_err;
  bool m_finished = false;
  int m_waitStatus = 0;
  int m_status = -1;  // what Finish returns
};

// Runs the program to its end.
struct RunResult {
  int status;
  std::string out;
  std::string err;
};
RunResult RunCli(const std::vector<std::string>& args);
