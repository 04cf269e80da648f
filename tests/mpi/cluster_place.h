// Where a cluster test runs its job: every rank on this machine, or by node
// over three test hosts talking TCP (root only; skipped with a notice
// elsewhere). The tests of the cluster's results run in both places.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/mpi/mpirun_line.h"
#include "tests/mpi/test_hosts.h"

enum ClusterPlace { ONE_MACHINE, THREE_TEST_HOSTS };

inline std::string ClusterPlaceName(const ::testing::TestParamInfo<ClusterPlace>& info) {
  return info.param == ONE_MACHINE ? "OneMachine" : "ThreeTestHosts";
}

class ClusterPlaceTest : public ::testing::TestWithParam<ClusterPlace> {
 protected:
  void SetUp() override {
    if (GetParam() != THREE_TEST_HOSTS) return;
    m_hosts = std::make_unique<TestHosts>(3);
    if (!m_hosts->Ready()) GTEST_SKIP() << "skipped: " << m_hosts->Why();
  }

  // Null on one machine.
  const TestHosts* Hosts() const { return m_hosts.get(); }

  // The host rank runs on ("" on one machine): --map-by node deals the
  // ranks to the hosts in turn.
  std::string HostOfRank(int rank) const {
    return m_hosts ? m_hosts->Name(rank % 3) : std::string();
  }

  std::unique_ptr<ChildProcess> Start(int ranks, const std::vector<std::string>& args) const {
    std::vector<std::string> line = ClusterCommand(Hosts(), ranks, args);
    const std::string program = line.front();
    line.erase(line.begin());
    return std::make_unique<ChildProcess>(program, line);
  }

  RunResult Run(int ranks, const std::vector<std::string>& args) const {
    std::unique_ptr<ChildProcess> child = Start(ranks, args);
    const int status = child->Finish();
    return RunResult{status, child->Stdout(), child->Stderr()};
  }

 private:
  std::unique_ptr<TestHosts> m_hosts;
};
