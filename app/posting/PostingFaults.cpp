// The program's answer to where a fault is planted: nowhere. Weak, so that the payroll tests'
// program, whose own definition plants faults, replaces it at link time.
#include "app/posting/PostingFaults.h"

__attribute__((weak)) IPostingFaults* PlantedPostingFaults() { return nullptr; }
