// Precompiled header of the engine: the heavy toolkit and GL headers only.
// GLEW must come before any GL header of the toolkit.
#pragma once
#include <GL/glew.h>
#include <tinyxml.h>
#include <wx/wx.h>
#include <wx/wxprec.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>
