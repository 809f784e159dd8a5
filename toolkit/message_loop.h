#pragma once
// The one message loop of the program's forms: Run's, and each modal form's
// inside it. Esc and keyboard navigation go through Form::PreTranslate.
#include <functional>

namespace tk {

class Form;

struct LoopEnd {
    bool quit = false;    // WM_QUIT came, with `code`
    bool failed = false;  // the queue failed: code 1
    int code = 0;
};

// Dispatches messages until `done` says so, checked before each message,
// or until WM_QUIT.
LoopEnd MessageLoop(const std::function<bool()>& done);

// Runs the message loop until `startup` is destroyed; its exit code.
int Run(Form& startup);

}  // namespace tk
