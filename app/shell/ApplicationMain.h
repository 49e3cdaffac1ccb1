#pragma once

// The program's run from its command line to its last event: reads the
// launch options, hands the documents to a running instance when there is
// one, and otherwise starts the application's delegate and the event loop.

// Answers the process's exit status.
int runVividodiApplication(int argc, char** argv);
