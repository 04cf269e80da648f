// Zentrovar: finds and counts primes of up to 1024 bits and benchmarks the
// processor with the same work. No command line is read.
#include "shell/main_app.h"

int main(int argc, char** argv) {
  CMainApp app(argc, argv);
  app.InitInstance();
  return 0;
}
