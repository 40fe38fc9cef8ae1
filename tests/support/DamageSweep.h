#pragma once
// Converts damaged documents with the program's own conversion, run in the test's process as the
// fuzz target runs it (thousands of starts of the instrumented program cost more than the
// conversions): each run must end by itself within a time limit, with one of the program's own exit
// statuses, and without a sanitizer report (which ends the test process, naming the run).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// The documents of a corpus folder, without the reference texts (*.txt) beside them, sorted.
std::vector<std::string> FolderDocuments(const std::string& folder);
// A test's name for a document given by its path: its folder and file name, with every character
// but letters and digits made '_'; for one test a document, so that the runs of a sweep spread over
// the test processes.
std::string DocumentTestName(const ::testing::TestParamInfo<std::string>& param);
// The lengths to cut a document of that size at: 64 evenly spaced ones from nothing to the whole.
std::vector<std::size_t> CutLengths(std::size_t size);
// Converts the bytes in safe mode and with -no-safemode; a failure is recorded (as a gtest failure)
// with the description of what was damaged.
// switches are added to the command line (-FORCE-xxx for a format that detection would not take
// once damaged).
void ExpectConversionSurvives(const std::string& where, const std::string& bytes,
                              const std::vector<std::string>& switches = {});
// ExpectConversionSurvives for every cut of the document.
void ExpectEveryCutSurvives(const std::string& name, const std::string& bytes,
                            const std::vector<std::string>& switches = {});
