/*
 * Reports administrator rights: an installed check decides if set, otherwise effective user id 0;
 * SetUserAdminCheck swaps checks, returning the previous.
 */
#include "os/user_rights.h"

#include <unistd.h>

#include <utility>

namespace os {
namespace {
UserAdminCheck& CurrentCheck() {
  static UserAdminCheck check;
  return check;
}
}  // namespace

bool IsUserAdmin() {
  if (const UserAdminCheck& check = CurrentCheck()) return check();
  return geteuid() == 0;
}

UserAdminCheck SetUserAdminCheck(UserAdminCheck check) { return std::exchange(CurrentCheck(), std::move(check)); }

}  // namespace os
