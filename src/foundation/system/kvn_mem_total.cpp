#include "foundation/system/kvn_mem_total.h"

#include <cstdio>
#include <memory>

int read_mem_total() {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen("/proc/meminfo", "r"), &std::fclose);
    if (!file) return -1;
    char line[256];
    while (std::fgets(line, sizeof line, file.get())) {
        int kilobytes = 0;
        if (std::sscanf(line, "MemTotal: %d kB", &kilobytes) == 1) return kilobytes;
    }
    return -1;
}
