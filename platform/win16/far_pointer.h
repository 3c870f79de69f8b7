// Far pointers in a message's lParam. A Windows 3.0 program casts a far pointer (32 bits) to
// LONG; here pointers are 64 bits, so a pointer passed to SendMessage is lent to the window
// procedure as a token: a LONG that stands for the pointer while the call lasts. The library's
// controls turn the token back into the pointer; anything that is no live token reads as NULL
// (which is what a LONG of 0 is, too).
#pragma once

#include <windows.h>

namespace w16 {

// Lends a pointer for the length of one call; nested calls each lend their own.
class LentPointer {
  public:
    explicit LentPointer(const void *p);
    ~LentPointer();
    LentPointer(const LentPointer &) = delete;
    LentPointer &operator=(const LentPointer &) = delete;
    LONG token() const { return token_; }

  private:
    LONG token_;
};

// The pointer a token stands for; nullptr for 0 or anything that is no live token.
void *farPointer(LPARAM lParam);
inline const char *farString(LPARAM lParam) { return static_cast<const char *>(farPointer(lParam)); }

}  // namespace w16
