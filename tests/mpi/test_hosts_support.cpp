#include "tests/mpi/test_hosts.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "tests/cli/child_process.h"

namespace {

std::atomic<int> g_made{0};

}  // namespace

TestHosts::TestHosts(int count) {
  if (geteuid() != 0) {
    m_why = "test hosts need root (network namespaces and a bridge)";
    return;
  }
  // Unique to this process and this set: "zv<pid>x<n>", which the script
  // also uses to find the sets of processes that are gone.
  // The whole process number (a cut one could name a live run as gone);
  // with it the interfaces' names stay within 15 characters.
  const std::string tag =
      "zv" + std::to_string(getpid()) + "x" + std::to_string(g_made.fetch_add(1) % 10);
  m_dir = "/tmp/zentrovar-test-hosts-" + tag;
  std::string output;
  if (!Script({"up", m_dir, tag, std::to_string(count)}, &output)) {
    m_why = "the test hosts could not be made: " + output;
    Script({"down", m_dir});
    return;
  }
  std::ifstream hosts(m_dir + "/hosts");
  std::string name, address, cable;
  while (hosts >> name >> address >> cable) {
    m_names.push_back(name);
    m_addresses.push_back(address);
  }
  std::ifstream(m_dir + "/subnet") >> m_subnet;
  m_ready = static_cast<int>(m_names.size()) == count && !m_subnet.empty();
  if (!m_ready) m_why = "the test hosts' files are incomplete in " + m_dir;
}

TestHosts::~TestHosts() {
  if (!m_dir.empty()) Script({"down", m_dir});
}

bool TestHosts::Script(const std::vector<std::string>& args, std::string* output) const {
  ChildProcess child(ZENTROVAR_TEST_HOSTS_SCRIPT, args);
  const int status = child.Finish();
  if (output != nullptr) *output = child.Stdout() + child.Stderr();
  return status == 0;
}

std::vector<std::string> TestHosts::MpirunCommand(int ranks,
                                                  const std::vector<std::string>& args) const {
  // The run script puts mpirun on host 0; the agent starts Open MPI's
  // daemons on the others, each in its namespace under its host name.
  std::vector<std::string> line = {ZENTROVAR_MPIEXEC,
                                   "--allow-run-as-root",
                                   "--oversubscribe",
                                   "--hostfile",
                                   m_dir + "/hostfile",
                                   "--mca",
                                   "plm_rsh_agent",
                                   m_dir + "/agent",
                                   "--mca",
                                   "btl",
                                   "tcp,self",
                                   "--mca",
                                   "btl_tcp_if_include",
                                   m_subnet,
                                   "--mca",
                                   "oob_tcp_if_include",
                                   m_subnet,
                                   // A host whose cable is pulled is lost to
                                   // mpirun within some 25 s, not minutes:
                                   // well after a rank timeout of a few
                                   // seconds, which the tests use.
                                   "--mca",
                                   "oob_tcp_keepalive_time",
                                   "20",
                                   "--mca",
                                   "oob_tcp_keepalive_intvl",
                                   "2",
                                   "--mca",
                                   "oob_tcp_keepalive_probes",
                                   "3",
                                   "--map-by",
                                   "node",
                                   "-n",
                                   std::to_string(ranks)};
  line.insert(line.begin(), m_dir + "/run");
  line.insert(line.end(), args.begin(), args.end());
  return line;
}

bool TestHosts::SetLink(int host, bool up) const {
  return Script({"link", m_dir, std::to_string(host), up ? "up" : "down"});
}

void TestHosts::KillProcesses(int host) const {
  ChildProcess child("/bin/sh", {"-c", "ip netns pids \"$0\" | xargs -r kill -9", Name(host)});
  child.Finish();
}
