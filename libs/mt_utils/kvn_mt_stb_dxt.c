/* The one definition of the stb_dxt block encoder in this library. */
#include <string.h> /* the encoder uses memcpy without including it */

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
