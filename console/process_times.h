// The processor time this process has used, and a wall clock to the
// microsecond: what a run reports beside its own figures.
#pragma once

struct ProcessTimes {
  double userSeconds = 0;
  double systemSeconds = 0;
  double wallSeconds = 0;  // of a steady clock; only differences mean anything
};

ProcessTimes ReadProcessTimes();

// The times from the earlier reading to the later one, member by member.
ProcessTimes TimesBetween(const ProcessTimes& earlier, const ProcessTimes& later);
