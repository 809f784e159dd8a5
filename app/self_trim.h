#pragma once
// Self-trim: while the program is in the background, a separate process (the
// flush utility, written to the Windows folder when missing) empties the
// program's own working set.

namespace app {

// Writes %windir%\empty.exe if no file is there (an existing one is never
// replaced), runs it hidden on this process's identifier and waits for it to
// end. Where the Windows folder cannot be written, the program's own folder
// holds the utility instead. Does nothing unless windir names an existing
// folder by a full path. Blocks: call it on a worker thread.
void RunSelfTrim();

// Once the program is ending, a trim would write and start the utility for a
// process about to exit: while not allowed, RunSelfTrim does nothing (checked
// again just before the utility is started). Allowed from the start.
void AllowSelfTrim(bool allowed);
bool SelfTrimAllowed();

// Starts RunSelfTrim on a new thread (SHCreateThread, never joined). False when
// the thread could not be started.
bool StartSelfTrimWorker();

}  // namespace app
