#pragma once
#include <QString>

namespace setup {
// The licence agreement the wizard shows.
QString LicenceText();
}  // namespace setup
