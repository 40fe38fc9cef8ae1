#pragma once
// The base of every reader: the streams it is bound to and the operations the driver calls.
#include <cstdio>

class DocumentReader {
 public:
  virtual ~DocumentReader() = default;
  // Converts the bound input into the intermediate files; above 0 when something was converted.
  virtual int ConvertFirstPass() = 0;
  // A service one reader asks of another in nested conversions; -1 when the request is unknown.
  virtual int Dispatch(int request, void* data);

  void BindFiles(FILE* input, FILE* table, FILE* text, FILE* log, FILE* messages);

 protected:
  FILE* Input = nullptr;
  FILE* Table = nullptr;
  FILE* Text = nullptr;
  FILE* Log = nullptr;
  FILE* Messages = nullptr;
};
