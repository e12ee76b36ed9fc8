// Program start. Until the start-up form exists this only says so.
#include <cstdio>

int main() {
  std::puts("The payroll back office is being built: its start-up form is not here yet.");
  return 0;
}
