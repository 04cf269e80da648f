// Control ids of the Search page (template 129) and the Benchmark page
// (template 130).
#pragma once

// Search page.
enum : int {
  IDC_SEARCH_START = 1020,        // edit: start value
  IDC_SEARCH_COUNT = 1021,        // edit: number of candidates
  IDC_SEARCH_COUNT_SPIN = 1022,
  IDC_SEARCH_FILE = 1025,         // read-only edit: output file path
  IDC_SEARCH_BROWSE = 1026,       // button "参照..."
  IDC_SEARCH_THREAD = 1027,       // edit: worker threads
  IDC_SEARCH_THREAD_SPIN = 1028,
  IDC_SEARCH_OUTPUT = 1029,       // list: output mode
  IDC_SEARCH_CALCULATIONS = 1030, // progress: candidates tested
  IDC_SEARCH_PRIMES = 1031,       // progress: primes found
  IDC_SEARCH_ELAPSED = 1032,      // progress: elapsed time
  IDC_SEARCH_RESULT = 1033,       // multi-line result box
  IDC_SEARCH_ACCURACY = 1046,     // list: test accuracy
  IDC_SEARCH_ODD_ONLY = 1048,     // check box "奇数のみ"
};

// Benchmark page.
enum : int {
  IDC_BENCH_COUNT_C = 1004,       // edit: calculations per test (row CT)
  IDC_BENCH_COUNT_C_SPIN = 1005,
  IDC_BENCH_THREAD = 1006,        // edit: worker threads
  IDC_BENCH_THREAD_SPIN = 1007,
  IDC_BENCH_LOOP = 1010,          // edit: number of tests, 0 = no limit
  IDC_BENCH_LOOP_SPIN = 1011,
  IDC_BENCH_CALCULATIONS = 1014,  // progress: calculations of the test
  IDC_BENCH_PRIMES = 1015,        // progress: primes of the test
  IDC_BENCH_LOG = 1016,           // multi-line log box
  IDC_BENCH_ELAPSED = 1017,       // progress: time of the test
  IDC_BENCH_COPY = 1018,          // button "コピー"
  IDC_BENCH_CLEAR = 1019,         // button "クリア"
  IDC_BENCH_SYNC = 1035,          // check box "同期"
  IDC_BENCH_TOTAL = 1037,         // progress: time of the whole run
  IDC_BENCH_COUNT_T = 1038,       // edit: seconds per test (row TC)
  IDC_BENCH_COUNT_T_SPIN = 1039,
  IDC_BENCH_MODE_CT = 1040,       // radio, first of the mode group
  IDC_BENCH_MODE_TC = 1041,       // radio
  IDC_BENCH_COUNT_C_LABEL = 1042,
  IDC_BENCH_COUNT_C_UNIT = 1043,
  IDC_BENCH_COUNT_T_LABEL = 1044,
  IDC_BENCH_COUNT_T_UNIT = 1045,
  IDC_BENCH_MODE_PT = 1049,       // radio
  IDC_BENCH_COUNT_P_LABEL = 1050,
  IDC_BENCH_COUNT_P = 1051,       // edit: primes per test (row PT)
  IDC_BENCH_COUNT_P_SPIN = 1052,
  IDC_BENCH_COUNT_P_UNIT = 1053,
  IDC_BENCH_BITS = 1055,          // list: start bit length
};
