// The registration records of a filter: its media types, pins and merit, and
// the class factory entry that makes it.
#pragma once
#include <cstdint>

#include "cunknown.h"

struct AMOVIESETUP_MEDIATYPE {
    const GUID* clsMajorType;
    const GUID* clsMinorType;
};

struct AMOVIESETUP_PIN {
    const char* strName;
    bool bRendered;
    bool bOutput;
    bool bZero;
    bool bMany;
    const GUID* clsConnectsToFilter;
    const char* strConnectsToPin;
    std::uint32_t nMediaTypes;
    const AMOVIESETUP_MEDIATYPE* lpMediaType;
};

struct AMOVIESETUP_FILTER {
    const GUID* clsID;
    const char* strName;
    std::uint32_t dwMerit;
    std::uint32_t nPins;
    const AMOVIESETUP_PIN* lpPin;
};

inline constexpr std::uint32_t MERIT_NORMAL = 0x600000;

struct CFactoryTemplate {
    const char* m_Name;
    const GUID* m_ClsID;
    CUnknown* (*m_lpfnNew)(CUnknown* outer, HRESULT* result);
    void (*m_lpfnInit)(bool loading, const GUID* class_id);
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;
};
