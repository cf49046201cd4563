// Precompiled header of the engine: the heavy toolkit and GL headers only.
// GLEW must come before any GL header of the toolkit.
#pragma once
#include <GL/glew.h>
#include <wx/wxprec.h>
#include <wx/wx.h>
#include <tinyxml.h>
#include <map>
#include <string>
#include <vector>
#include <mutex>
