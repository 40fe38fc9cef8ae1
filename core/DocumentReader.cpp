#include "DocumentReader.h"

int DocumentReader::Dispatch(int, void*) { return -1; }

void DocumentReader::BindFiles(FILE* input, FILE* table, FILE* text, FILE* log, FILE* messages) {
  Input = input;
  Table = table;
  Text = text;
  Log = log;
  Messages = messages;
}
