// Lines between a test program and the clerk programs it starts, over pipes.
#pragma once

#include <unistd.h>

#include <string>

// The next line from fd; empty at the end of the stream.
inline std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return line;
    line += c;
  }
  return line;
}
