#pragma once
// One instance of the program per user session, and a start's hand-over to
// or from the instance that runs already (found by its startup form).
#include <windows.h>

#include <string>

#include "win/handles.h"

namespace tk {

// One instance per user session: the first start holds the named mutex
// "Local\\<name>" for the life of this object.
class SingleInstance {
  public:
    explicit SingleInstance(const std::string& name);
    bool First() const { return first_; }
    // Asks again: true once the instance that held it has gone and this
    // object holds it.
    bool TryAgain();

  private:
    void Take();
    std::string name_;
    win::Handle mutex_;
    bool first_ = true;
};

// What a start that found the instance held waits for, up to `limit`: the
// first instance's form, found by its caption (returned), or, when the first
// instance shows no form (a release asked for on the command line), its end:
// `instance` then holds the instance and null is returned. Null with the
// instance still held elsewhere when neither came in time.
HWND WaitForFirstForm(SingleInstance& instance, const std::string& caption,
                      DWORD limitMilliseconds);

// Asks the first instance's form to come forward (kBringForwardMessage);
// false when it is gone.
bool BringFirstForward(HWND first);

// A start that takes the first instance's place (the same program restarted
// with administrator rights): posts `code` with this process's identifier to
// the first instance's form (PostToForm), which is to end itself, and waits up
// to `limit` for its process to end. False when no such form answered in time.
bool TakeOverFromFirst(const std::string& caption, WPARAM code, DWORD limitMilliseconds);

}  // namespace tk
