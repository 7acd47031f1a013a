// The platform-free rules of adding a folder tree: which file names a name
// filter such as "*.exe;*.dll" takes, the stable order of the names of one
// folder, and the lines of a box that names many paths. Platform-free: no
// <windows.h>; the walk itself is foldertree_win.cpp.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Whether a file name matches one of the filter's patterns, separated by
// ";" (blanks around each are dropped). "*" stands for any run of
// characters, "?" for one; letters A to Z match either case. A filter with
// no pattern takes every name, and so does "*.*", as it does in the system's
// own dialogs (a name without a dot included).
bool NAME_MATCHES_FILTER(const std::string &name, const std::string &filter);

// The order of the names of one folder in a tree added: letter case aside
// (A to Z), then by their bytes, so it never depends on the order the file
// system lists them in.
bool TREE_NAME_BEFORE(const std::string &a, const std::string &b);

