#pragma once

#include <string>

namespace vendrel::quoravel::auth {

// Where the login flow keeps the username of the last successful login when "Remember me" is ticked.
// The password is never handed to it. No operation fails towards the caller.
class IRememberedLoginStore {
public:
    virtual ~IRememberedLoginStore() = default;

    // The remembered username, or an empty text when none is remembered.
    virtual std::string loadRememberedUsername() = 0;
    virtual void saveRememberedUsername(const std::string& username) = 0;
    virtual void clearRememberedUsername() = 0;
};

} // namespace vendrel::quoravel::auth
