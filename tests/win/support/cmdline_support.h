// Runs the command line in this process, as the program would with these
// arguments (UTF-8) beside the settings file of `folder`: standard output
// and standard error go to files of their own, read back as bytes.
#pragma once
#include <string>

struct COMMAND_RUN {
    int exitCode;
    std::string out, err;
};
COMMAND_RUN RUN_IN_PROCESS(const std::string &folder, const std::string &arguments);
