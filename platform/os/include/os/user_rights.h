#pragma once
// Whether the current user may install for everyone. On Linux that is the superuser: an effective
// user id of 0. The check is a seam so that tests can play either user.
#include <functional>

namespace os {

bool IsUserAdmin();

using UserAdminCheck = std::function<bool()>;
// Replaces the check; an empty function puts the real one back. Returns the one before.
UserAdminCheck SetUserAdminCheck(UserAdminCheck check);

}  // namespace os
