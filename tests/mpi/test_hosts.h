// Test hosts for the cluster tests: network namespaces on a bridge of their
// own (test_hosts.sh), each with a host name and an address of its own, so
// that a job runs across hosts over TCP as it would on a cluster. Made for a
// test and removed by the destructor, also when the test fails; a run that
// was killed leaves them behind for the next one to remove. Root only:
// elsewhere Ready() is false and Why() says why.
#pragma once

#include <string>
#include <vector>

class TestHosts {
 public:
  explicit TestHosts(int count);
  ~TestHosts();
  TestHosts(const TestHosts&) = delete;
  TestHosts& operator=(const TestHosts&) = delete;

  bool Ready() const { return m_ready; }
  const std::string& Why() const { return m_why; }

  // What runs mpirun on host 0 with ranks processes spread by node over the
  // hosts, TCP only and only on the hosts' subnet, then args: the program
  // (the first word) and its arguments.
  std::vector<std::string> MpirunCommand(int ranks, const std::vector<std::string>& args) const;

  const std::string& Name(int host) const { return m_names[static_cast<std::size_t>(host)]; }
  const std::string& Address(int host) const {
    return m_addresses[static_cast<std::size_t>(host)];
  }
  // Plugs host's cable in or pulls it out.
  bool SetLink(int host, bool up) const;
  // Kills every process of host at once (SIGKILL), as a host that fails.
  void KillProcesses(int host) const;

 private:
  bool Script(const std::vector<std::string>& args, std::string* output = nullptr) const;

  std::string m_dir;
  bool m_ready = false;
  std::string m_why;
  std::vector<std::string> m_names;
  std::vector<std::string> m_addresses;
  std::string m_subnet;
};
