// The muParser expression parser, included with the narrow string type it
// was built with. The toolkit's headers (in the precompiled header of
// every source) define _UNICODE, which would make muParser's headers
// declare its interface with wide strings that the library does not have.
// Include muParser only through this header; mu::string_type is then
// std::string (UTF-8 text).
#pragma once
#pragma push_macro("_UNICODE")
#pragma push_macro("UNICODE")
#pragma push_macro("_T")
#undef _UNICODE
#undef UNICODE
#undef _T
#include <muParser.h>
#pragma pop_macro("_T")
#pragma pop_macro("UNICODE")
#pragma pop_macro("_UNICODE")

static_assert(sizeof(mu::char_type) == sizeof(char), "muParser must be used with narrow strings");
