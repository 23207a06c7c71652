// The command runs a program (the launcher, the web server) as a child and
// waits for it, as a shell would, with the child sharing its terminal.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "system/child.h"
#include "system/signal_passing.h"

namespace tutor_command {

// How a program run by run_and_wait ended.
using sys::Ended;

// Environment changes for the child: NAME and value; an empty value unsets NAME.
using sys::EnvironmentChanges;

// Starts `program` (a file name in `directory`, or a path with a slash) with
// `arguments` as a child in `directory` with the inherited environment changed
// by `changes`, and waits for it. While it runs,
// Ctrl+C and Ctrl+\ are left to the child (it shares the terminal), and SIGTERM
// and SIGHUP sent to this process are passed on to it. Throws std::runtime_error
// when the child cannot be started; one that cannot be run ends with status 127.
Ended run_and_wait(const std::filesystem::path& directory, const std::string& program,
                   const EnvironmentChanges& changes,
                   const std::vector<std::string>& arguments = {});

}  // namespace tutor_command
