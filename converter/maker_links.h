#pragma once
// The maker's web page and support mail address. They are build settings (TARNIVO_HOME_PAGE and
// TARNIVO_SUPPORT_MAIL in CMake) whose defaults are reserved example addresses.
#ifndef TARNIVO_HOME_PAGE
#define TARNIVO_HOME_PAGE "https://www.example.com/"
#endif
#ifndef TARNIVO_SUPPORT_MAIL
#define TARNIVO_SUPPORT_MAIL "support@example.org"
#endif

inline constexpr const char* kMakerHomePage = TARNIVO_HOME_PAGE;
inline constexpr const char* kSupportMail = TARNIVO_SUPPORT_MAIL;
