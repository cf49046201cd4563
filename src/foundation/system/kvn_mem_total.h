// The machine's memory in kilobytes as the system reports it: the first
// line of "/proc/meminfo" that reads "MemTotal: %d kB"; -1 when the file
// cannot be opened or has no such line.
#pragma once

int read_mem_total();
