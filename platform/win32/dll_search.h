#pragma once
// Where the program's own loads of DLLs by name may look.

namespace velmora {

// Limits every later load of a DLL by name to the system folder. The shell,
// OLE and the controls load DLLs by name after start-up, and by default the
// program's own folder is searched first: a DLL waiting in a Downloads folder
// beside the program would be loaded into it. Where the call for this is
// missing (Windows 7 SP1 without update KB2533623) the working folder is at
// least dropped from the search. DLLs that load while the process starts are
// beyond any call the program can make. Call it first, before OLE starts.
void limit_dll_search_to_system();

}  // namespace velmora
