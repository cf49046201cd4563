// FreeImage for files that also see the toolkit's headers. FreeImage.h
// defines _WINDOWS_ (the guard of its own Windows types) on every system,
// and the toolkit takes that macro for windows.h; it is removed again here.
#pragma once
#include <FreeImage.h>

#ifndef _WIN32
#undef _WINDOWS_
#endif
