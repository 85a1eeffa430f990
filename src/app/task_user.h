// The account a per-user logon task belongs to.
#pragma once

#include <string>

// The user signed in to this session, which is whom a logon task must start for: when a
// standard user elevated with an administrator's credentials, the token is the
// administrator's, and a task made for it would never run at this user's sign-in. The log
// says when the two differ. Falls back on the token's user when the session cannot be
// read; empty when neither can.
std::wstring LogonTaskUser();
