#pragma once
// One whole conversion - options, file names, detection, both passes and the statistics - as a
// function, so that the program, the tests and the fuzzer run the same code.

// Runs the conversion that the arguments describe (argv[0] is the program path) and gives 0 when
// it is complete. The character tables and the message catalogue must be set up already. An early
// end goes through ExitProgram and, with its default hook, ends the process.
int RunConversion(int argc, const char* const* argv);

// The same, but an early end gives its exit status back instead of ending the process. The streams
// are closed by then; the settings and counters of the run stay until ResetRunState.
int RunConversionInProcess(int argc, const char* const* argv);

// Puts back every process-wide value a run changes - settings, names, streams (closed),
// counters, detection record, language use, feature state, line count, banner and library-error
// memory - so that the next run in the same process behaves as the first one. The character
// tables and the reader registrations are built once and stay.
void ResetRunState();
