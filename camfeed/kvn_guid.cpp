/*
 * Formats a GUID as 38 characters of braced uppercase hexadecimal; the buffer's 39th holds the
 * terminator.
 */
#include "kvn_guid.h"

#include <cstdio>

std::string GUID::text() const {
    char out[39];
    std::snprintf(out, sizeof out, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, data4[0],
                  data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return out;
}
